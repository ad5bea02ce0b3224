#include "xml/XmlDocument.h"

namespace tovik {

// Interface only so far; the reader and writer follow.
XmlDocument::XmlDocument() = default;
bool XmlDocument::setDocumentText(std::string_view text) {
    text_ = text;
    return false;
}
bool XmlDocument::load(const std::filesystem::path&) {
    return false;
}
bool XmlDocument::save(const std::filesystem::path&) {
    return false;
}
void XmlDocument::resetCursor() {
    parentPos_ = currentPos_ = childPos_ = 0;
}
bool XmlDocument::findElement(std::string_view) {
    return false;
}
bool XmlDocument::enterElement() {
    return false;
}
bool XmlDocument::leaveElement() {
    return false;
}
bool XmlDocument::addElement(std::string_view) {
    return false;
}
bool XmlDocument::setAttribute(std::string_view, std::string_view) {
    return false;
}
std::string XmlDocument::getAttribute(std::string_view) const {
    return {};
}

} // namespace tovik
