#include "skin/ColourKeyMask.h"

#include <vector>

namespace {

// The runs of one row that are not of the key, as [begin, end) pairs.
void spansOf(const QRgb* row, int width, QRgb key, std::vector<int>& spans) {
    spans.clear();
    int x = 0;
    while (x < width) {
        while (x < width && row[x] == key)
            ++x;
        if (x == width) break;
        const int begin = x;
        while (x < width && row[x] != key)
            ++x;
        spans.push_back(begin);
        spans.push_back(x);
    }
}

} // namespace

QRegion colourKeyMask(const QImage& picture, QColor key) {
    // Opaque and straight-alpha pictures are read as they are; others compare as straight alpha.
    const bool direct = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32;
    const QImage image = direct ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb colour = key.rgba();
    // Rows with the same runs make one band: the region's own form, so no union is needed.
    std::vector<QRect> rects;
    std::vector<int> band;
    std::vector<int> row;
    int bandTop = 0;
    const auto closeBand = [&](int bottom) {
        for (std::size_t i = 0; i < band.size(); i += 2)
            rects.emplace_back(band[i], bandTop, band[i + 1] - band[i], bottom - bandTop);
    };
    for (int y = 0; y < image.height(); ++y) {
        spansOf(reinterpret_cast<const QRgb*>(image.constScanLine(y)), image.width(), colour, row);
        if (row == band) continue;
        closeBand(y);
        band.swap(row);
        bandTop = y;
    }
    closeBand(image.height());
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}
