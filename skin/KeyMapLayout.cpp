/*
 * Builds the key-settings editor's control table once, on the first call of controls(). The shared
 * frame of tabs, commands and title comes first, then pages 1 to 7 in order, each adding its
 * images or items before its captions. Static tables describe the list panes, the media and power
 * icons, and the mouse and other functions. rowRect, paneOf and paneOfRow derive row positions
 * from kPanes and look panes up in it. pageChildren gives the child windows each page shows. Items
 * carry a value beside their id, and their captions use separate ids.
 */
#include "skin/KeyMapLayout.h"

#include <array>
#include <vector>

namespace tovik::layout::keymap {

namespace {

using Row = EditorControlRow;

// An image row sets only id, rect and look. Every other field keeps EditorControlRow's default, so
// the row has no caption.
constexpr Row image(int id, Rect r, Look look = Look::Button) {
    Row s;
    s.id = id;
    s.rect = r;
    s.look = look;
    return s;
}

// A caption defaults to font 13 and text format 1. As addRows uses them, format 1 centres the text
// and 0 starts it at the left.
constexpr Row label(int id, Rect r, const char* zh, const char* en, int font = 13, unsigned format = 1) {
    Row s;
    s.id = id;
    s.rect = r;
    s.zh = zh;
    s.en = en;
    s.isLabel = true;
    s.fontIndex = font;
    s.textFormat = format;
    return s;
}

constexpr Row leftLabel(int id, Rect r, const char* zh, const char* en) {
    return label(id, r, zh, en, 13, 0);
}

// "Stop Rec": green and hidden until a capture runs.
constexpr Row stopLabel(int id, Rect r) {
    // The stop caption takes exactly the rect of its Record caption, for example {50, 270, 186,
    // 296} for both on page 1, and its text starts hidden.
    Row s = label(id, r, "停止录制", "Stop Rec");
    s.textColor = kGreen;
    s.selectedTextColor = kGreen;
    s.textVisible = false;
    return s;
}

// A radio caption that turns green while its radio is chosen.
constexpr Row radioCaption(int id, Rect r, const char* zh, const char* en) {
    // The same left-aligned caption as any other, except that its selected colour is green.
    Row s = leftLabel(id, r, zh, en);
    s.selectedTextColor = kGreen;
    return s;
}

// A frame caption uses font 15 with centred text. In kFrame each caption keeps its image's columns
// and sits 7 to 10 pixels lower: tab images 90, 91, 93, 94 and 95 pair with captions 30, 31, 33,
// 34 and 35.
constexpr Row frameLabel(int id, Rect r, const char* zh, const char* en) {
    return label(id, r, zh, en, 15, 1);
}

// The frame. The title spans the header up to the close button, so the edited key fits after it.
constexpr std::array kFrame{
    image(kDefault, {30, 325, 148, 360}),
    image(kConfirm, {332, 325, 448, 360}),
    image(kCancel, {462, 325, 580, 360}),
    image(90, {32, 55, 140, 92}, Look::Tab),
    image(91, {141, 55, 249, 92}, Look::Tab),
    image(93, {250, 55, 358, 92}, Look::Tab),
    image(94, {359, 55, 467, 92}, Look::Tab),
    image(95, {468, 55, 577, 92}, Look::Tab),
    image(kClose, {555, 22, 575, 42}, Look::Close),
    frameLabel(kTitle, {20, 20, 548, 42}, "按键设置窗口", "KeySet Dialog"),
    frameLabel(37, {30, 332, 148, 360}, "默认配置", "Default"),
    frameLabel(38, {332, 332, 448, 360}, "确定", "Confirm"),
    frameLabel(39, {462, 332, 580, 360}, "取消", "Cancel"),
    frameLabel(30, {32, 65, 140, 92}, "单键/组合键", "Single/Comb"),
    frameLabel(31, {141, 65, 249, 92}, "宏定义", "Macro"),
    frameLabel(33, {250, 65, 358, 92}, "多媒体", "MultiMedia"),
    frameLabel(34, {359, 65, 467, 92}, "鼠标", "Mouse"),
    frameLabel(35, {468, 65, 577, 92}, "其他", "Other"),
};

// addRows, rowRect, paneOf and paneOfRow read each pane as page, first row id, row count, first
// row rect, step between rows and catalogue flag. Each of pages 1 to 3 has one catalogue pane and
// one other pane. Example: page 2's catalogue rows take ids 221 to 227, and row k's top is 154 +
// 14k.
constexpr std::array kPanes{
    PaneRow{1, 121, 5, {229, 176, 367, 191}, 16, true, kCatalogueBar},
    PaneRow{1, 141, 5, {405, 176, 542, 191}, 16, false, 0},
    PaneRow{2, 221, 7, {45, 154, 181, 167}, 14, true, kCatalogueBar},
    PaneRow{2, 241, 7, {224, 154, 360, 167}, 14, false, kContentBar},
    PaneRow{3, 321, 9, {37, 114, 178, 127}, 14, true, kCatalogueBar},
    PaneRow{3, 341, 9, {213, 114, 355, 127}, 14, false, kContentBar},
};

// Adds one Row per row of each pane on the page, with ids counting up from firstRow and rects from
// rowRect. All of them show text in font 11.
void addRows(std::vector<Row>& out, int page) {
    for (const auto& pane : kPanes) {
        if (pane.page != page) continue;
        for (int k = 0; k < pane.rows; ++k) {
            Row s = image(pane.firstRow + k, rowRect(pane, k), Look::Row);
            s.showsText = true;
            s.fontIndex = 11;
            // The rows under the keys box centre their text; every other row starts at the left.
            s.textFormat = pane.page == 1 && !pane.catalogue ? 1 : 0;
            out.push_back(s);
        }
    }
}

// Page 1 adds its radios and command images, then the pane rows, then every caption, so each of
// its images comes before any of its captions in the table.
void addPage1(std::vector<Row>& out) {
    out.push_back(image(kSingleRadio, {56, 112, 78, 134}, Look::Radio));
    out.push_back(image(kComboRadio, {230, 112, 252, 134}, Look::Radio));
    out.push_back(image(103, {45, 135, 160, 155}, Look::None));
    out.push_back(image(kRecordSingle, {50, 266, 186, 294}));
    out.push_back(image(kNewCombo, {230, 266, 305, 294}));
    out.push_back(image(kDeleteCombo, {310, 266, 386, 294}));
    out.push_back(image(kRecordCombo, {405, 266, 560, 294}));
    addRows(out, 1);
    out.push_back(radioCaption(kSingleCaption, {82, 115, 140, 135}, "单键", "Single"));
    out.push_back(radioCaption(kComboCaption, {256, 115, 340, 135}, "组合键", "Combination"));
    out.push_back(label(153, {45, 155, 160, 175}, "请输入一个单键：", "Press a key:"));
    out.push_back(label(kRecordSingleLabel, {50, 270, 186, 296}, "开始录制", "Record"));
    out.push_back(stopLabel(kStopSingleLabel, {50, 270, 186, 296}));
    out.push_back(label(156, {230, 270, 305, 294}, "新建", "New"));
    out.push_back(label(157, {310, 270, 386, 294}, "删除", "Delete"));
    // This caption has no text in either language, so the row starts empty.
    Row chosen = label(kChosenKeyLabel, {50, 190, 184, 218}, nullptr, nullptr);
    chosen.textColor = rgb(255, 190, 85); // the chosen key stands out from the captions
    out.push_back(chosen);
    out.push_back(label(kRecordComboLabel, {405, 270, 560, 294}, "开始录制", "Record"));
    out.push_back(stopLabel(kStopComboLabel, {405, 270, 560, 294}));
    out.push_back(leftLabel(161, {230, 150, 360, 170}, "组合键列表", "Combination List"));
    out.push_back(leftLabel(162, {408, 150, 552, 170}, "录制框", "Record List"));
}

void addPage2(std::vector<Row>& out) {
    out.push_back(image(kPlayTimes, {402, 105, 422, 125}, Look::Radio));
    out.push_back(image(kPlayHeld, {402, 134, 422, 154}, Look::Radio));
    out.push_back(image(kPlayToggle, {402, 165, 422, 185}, Look::Radio));
    out.push_back(image(kAutoDelay, {402, 196, 420, 216}, Look::Radio));
    out.push_back(image(kRecordDelay, {402, 224, 422, 244}, Look::Radio));
    out.push_back(image(kNewMacro, {43, 267, 118, 295}));
    out.push_back(image(kRemoveMacro, {124, 267, 200, 295}));
    // The Record Macro button is placed apart from the other two buttons, on the right at top 278.
    out.push_back(image(kRecordMacro, {404, 278, 576, 306}));
    addRows(out, 2);
    // Radio captions keep a gap of 4 after their radio, as on page 1.
    out.push_back(leftLabel(261, {426, 106, 495, 124}, "次数播放", "Times Play"));
    out.push_back(leftLabel(272, {426, 135, 586, 153}, "按下播放，释放停止", "Press play, release stop"));
    out.push_back(leftLabel(273, {426, 165, 536, 183}, "按键开/关播放", "Press to play/stop"));
    out.push_back(leftLabel(262, {426, 196, 495, 214}, "自动延时", "Auto delay"));
    out.push_back(leftLabel(274, {426, 225, 526, 243}, "记录延时", "Record delay"));
    out.push_back(leftLabel(275, {544, 106, 602, 124}, "次", "times"));
    // The unit after the interval box shares the caption's id; nothing looks it up.
    out.push_back(leftLabel(262, {544, 196, 602, 216}, "毫秒", "ms"));
    out.push_back(label(265, {43, 270, 118, 295}, "新建", "New"));
    out.push_back(label(266, {124, 270, 200, 295}, "删除", "Remove"));
    out.push_back(label(kRecordMacroLabel, {404, 283, 576, 306}, "开始录制", "Record"));
    out.push_back(stopLabel(kStopMacroLabel, {404, 283, 576, 306}));
    out.push_back(leftLabel(270, {37, 115, 178, 131}, "宏列表", "Macro List"));
    out.push_back(leftLabel(271, {215, 115, 355, 131}, "录制框", "Record List"));
}

void addPage3(std::vector<Row>& out) {
    out.push_back(image(301, {383, 110, 467, 140}, Look::Frame));
    // The Record Emu button sits under the Delay frame in the same left column, 383.
    out.push_back(image(kRecordEmu, {383, 150, 538, 176}));
    out.push_back(image(kNewEmu, {45, 258, 105, 288}));
    out.push_back(image(kDeleteEmu, {114, 258, 174, 288}));
    addRows(out, 3);
    // The Delay caption lies inside frame 301's rect, 4 pixels in from its left edge.
    out.push_back(label(351, {387, 112, 467, 130}, "延时", "Delay"));
    out.push_back(label(kRecordEmuLabel, {383, 154, 538, 176}, "开始录制", "Record"));
    out.push_back(stopLabel(kStopEmuLabel, {383, 154, 538, 176}));
    out.push_back(label(355, {45, 264, 105, 288}, "新建", "New"));
    out.push_back(label(356, {114, 264, 174, 288}, "删除", "Remove"));
    out.push_back(leftLabel(357, {37, 95, 178, 111}, "模拟击键列表", "Emu List"));
    out.push_back(leftLabel(358, {213, 95, 355, 111}, "录制框", "Record List"));
}

// One media or power icon: the item id, its rect, the value item() stores in the row, tip texts in
// both languages that are copied into the row, and its glyph.
struct IconRow {
    int id;
    Rect rect;
    int value;
    const char* tipZh;
    const char* tipEn;
    Glyph glyph;
};

// Icons 401 to 408 share a row at top 157, and 409 to 418 a row at top 255. Each is 35 pixels wide
// on a 50-pixel pitch from x 60. The values do not follow the ids: 401 carries 115, and 402
// carries 111.
constexpr std::array kMediaIcons{
    IconRow{401, {60, 157, 95, 193}, 115, "播放器", "Media Select", Glyph::MediaSelect},
    IconRow{402, {110, 157, 145, 193}, 111, "播放/暂停", "Play/Pause", Glyph::PlayPause},
    IconRow{403, {160, 157, 195, 193}, 110, "停止", "Stop", Glyph::Stop},
    IconRow{404, {210, 157, 245, 193}, 108, "下一首", "Next Track", Glyph::Next},
    IconRow{405, {260, 157, 295, 193}, 109, "上一首", "Previous Track", Glyph::Previous},
    IconRow{406, {310, 157, 345, 193}, 114, "音量减小", "Volume Down", Glyph::VolumeDown},
    IconRow{407, {360, 157, 395, 193}, 113, "音量加大", "Volume Up", Glyph::VolumeUp},
    IconRow{408, {410, 157, 445, 193}, 112, "静音", "Mute", Glyph::Mute},
    IconRow{409, {60, 255, 95, 292}, 121, "后退", "WWW Back", Glyph::Back},
    IconRow{410, {110, 255, 145, 292}, 122, "前进", "WWW Forward", Glyph::Forward},
    IconRow{411, {160, 255, 195, 292}, 123, "停止", "WWW Stop", Glyph::BrowserStop},
    IconRow{412, {210, 255, 245, 292}, 124, "刷新", "WWW Refresh", Glyph::Refresh},
    IconRow{413, {260, 255, 295, 292}, 125, "收藏夹", "WWW Favorites", Glyph::Favourites},
    IconRow{414, {310, 255, 345, 292}, 119, "搜索", "WWW Search", Glyph::Search},
    IconRow{415, {360, 255, 395, 292}, 116, "邮件", "E-mail", Glyph::Mail},
    IconRow{416, {410, 255, 445, 292}, 120, "主页", "WWW Home", Glyph::Home},
    IconRow{417, {460, 255, 495, 292}, 118, "资源管理器", "My Computer", Glyph::Computer},
    IconRow{418, {510, 255, 545, 292}, 117, "计算器", "Calculator", Glyph::Calculator},
};

// An image row that also carries a value. Media and power icons and the mouse and other function
// items are built with it.
Row item(int id, Rect r, int value, Look look) {
    Row s = image(id, r, look);
    s.value = value;
    return s;
}

// Page 4 has only the icons and two section captions. The icons take their tips and glyphs in
// place of captions.
void addPage4(std::vector<Row>& out) {
    for (const auto& icon : kMediaIcons) {
        Row s = item(icon.id, icon.rect, icon.value, Look::Icon);
        s.tipZh = icon.tipZh;
        s.tipEn = icon.tipEn;
        s.glyph = icon.glyph;
        out.push_back(s);
    }
    out.push_back(leftLabel(451, {46, 116, 167, 136}, "多媒体功能", "Media Function"));
    out.push_back(leftLabel(452, {46, 215, 167, 235}, "浏览器功能", "Browser Function"));
}

// A selectable function: its item id, the value the item carries, and the id of its separate
// caption row.
struct TextRow {
    int id;
    int value;
    int labelId;
    const char* zh;
    const char* en;
};

constexpr std::array kMouseRows{
    TextRow{502, 126, 552, "左移", "Move Left"},      TextRow{503, 127, 553, "右移", "Move Right"},
    TextRow{504, 128, 554, "上移", "Move Up"},        TextRow{505, 129, 555, "下移", "Move Down"},
    TextRow{506, 130, 556, "左键", "Left Click"},     TextRow{507, 131, 557, "右键", "Right Click"},
    TextRow{508, 132, 558, "中键", "Middle Click"},   TextRow{509, 133, 559, "滚轮前翻", "Wheel Up"},
    TextRow{510, 134, 560, "滚轮后翻", "Wheel Down"}, TextRow{511, 199, 561, "左键双击", "Left Double Click"},
};

// Row k spans y = 114 + 17k down to that plus 16, so k = 2 gives 148 to 164. Each item and its
// caption share a rect, and all ten items go in before the ten captions.
void addPage5(std::vector<Row>& out) {
    for (std::size_t k = 0; k < kMouseRows.size(); ++k) {
        const int y = 114 + 17 * static_cast<int>(k);
        out.push_back(item(kMouseRows[k].id, {35, y, 300, y + 16}, kMouseRows[k].value, Look::Item));
    }
    for (std::size_t k = 0; k < kMouseRows.size(); ++k) {
        const int y = 114 + 17 * static_cast<int>(k);
        out.push_back(label(kMouseRows[k].labelId, {35, y, 300, y + 16}, kMouseRows[k].zh, kMouseRows[k].en));
    }
}

// column indexes kOtherColumns and k counts rows down within that column, from 0.
struct OtherRow {
    TextRow row;
    int column; // 0..3
    int k;
};

// The left and right x of each of the four columns on page 6.
constexpr std::array<std::array<int, 2>, 4> kOtherColumns{{{32, 167}, {168, 302}, {304, 438}, {440, 574}}};

constexpr std::array kOtherRows{
    OtherRow{{601, 151, 651, "键盘锁", "Keyboard Lock"}, 0, 0},
    OtherRow{{602, 152, 652, "Caps与左Ctrl对调", "Caps/LeftCtrl Swap"}, 0, 1},
    OtherRow{{603, 153, 653, "锁Win", "Win Lock"}, 0, 2},
    OtherRow{{604, 154, 654, "左Win与左Alt对调", "LeftWin/LeftAlt Swap"}, 0, 3},
    OtherRow{{606, 161, 656, "编程模式切换键", "Program Mode Swap"}, 0, 4},
    OtherRow{{607, 156, 657, "Fn键", "Fn Key"}, 0, 5},
    OtherRow{{608, 157, 658, "鼠标DPI-", "Mouse DPI-"}, 0, 6},
    OtherRow{{609, 158, 659, "鼠标DPI+", "Mouse DPI+"}, 0, 7},
    OtherRow{{610, 148, 660, "蓝牙设备1", "BT Device 1"}, 1, 0},
    OtherRow{{611, 149, 661, "蓝牙设备2", "BT Device 2"}, 1, 1},
    OtherRow{{612, 150, 663, "蓝牙设备3", "BT Device 3"}, 1, 2},
    OtherRow{{613, 159, 664, "蓝牙与USB模式切换", "BT/USB Mode Swap"}, 1, 3},
    OtherRow{{620, 135, 670, "背光100%全亮", "100% all bright"}, 2, 0},
    OtherRow{{621, 136, 671, "背光颜色切换", "Color Change"}, 2, 1},
    OtherRow{{622, 137, 672, "背光灯效切换", "Lamp Effect Change"}, 2, 2},
    OtherRow{{623, 138, 673, "背光演示", "Demostrator"}, 2, 3},
    OtherRow{{624, 139, 674, "背光自定义", "Backlight Macro"}, 2, 4},
    OtherRow{{625, 140, 675, "背光录制1", "Backlight Record1"}, 2, 5},
    OtherRow{{626, 141, 676, "背光录制2", "Backlight Record2"}, 2, 6},
    OtherRow{{627, 142, 677, "背光频率-", "Freqency-"}, 2, 7},
    OtherRow{{628, 143, 678, "背光频率+", "Freqency+"}, 2, 8},
    OtherRow{{629, 144, 679, "背光亮度-", "Brightness-"}, 2, 9},
    OtherRow{{630, 145, 680, "背光亮度+", "Brightness+"}, 2, 10},
    OtherRow{{631, 146, 681, "背光暂停", "Backlight Pause"}, 3, 0},
};

// The row top is 112 + 17k in the column, and the caption starts 4 pixels right of its item.
// Example: column 2 with k = 10 gives {304, 282, 438, 298} for item 630 and {308, 282, 438, 298}
// for caption 680.
void addPage6(std::vector<Row>& out) {
    for (const auto& o : kOtherRows) {
        const auto& col = kOtherColumns[static_cast<std::size_t>(o.column)];
        const int y = 112 + 17 * o.k;
        out.push_back(item(o.row.id, {col[0], y, col[1], y + 16}, o.row.value, Look::Item));
    }
    for (const auto& o : kOtherRows) {
        const auto& col = kOtherColumns[static_cast<std::size_t>(o.column)];
        const int y = 112 + 17 * o.k;
        out.push_back(leftLabel(o.row.labelId, {col[0] + 4, y, col[1], y + 16}, o.row.zh, o.row.en));
    }
}

// A power icon with a caption of its own. The caption keeps the icon's columns and starts 6 pixels
// lower.
struct PowerRow {
    IconRow icon;
    int labelId;
    Rect labelRect;
    const char* zh;
    const char* en;
};

constexpr std::array kPowerRows{
    PowerRow{{701, {162, 160, 242, 190}, 75, "唤醒", "WakeUp", Glyph::Wake},
             751,
             {162, 166, 242, 190},
             "唤醒",
             "Wake"},
    PowerRow{{702, {251, 160, 331, 190}, 76, "睡眠", "Sleep", Glyph::Sleep},
             752,
             {251, 166, 331, 190},
             "睡眠",
             "Sleep"},
    PowerRow{{703, {340, 160, 420, 190}, 77, "电源", "Power", Glyph::Power},
             753,
             {340, 166, 420, 190},
             "电源",
             "Power"},
};

// Power icons take the Power look, and their three captions go in after all of the icons.
void addPage7(std::vector<Row>& out) {
    for (const auto& p : kPowerRows) {
        Row s = item(p.icon.id, p.icon.rect, p.icon.value, Look::Power);
        s.tipZh = p.icon.tipZh;
        s.tipEn = p.icon.tipEn;
        s.glyph = p.icon.glyph;
        out.push_back(s);
    }
    for (const auto& p : kPowerRows)
        out.push_back(label(p.labelId, p.labelRect, p.zh, p.en));
}

// The frame comes first and pages 1 to 7 follow in order. The span controls() returns walks the
// rows in this order.
std::vector<Row> buildTable() {
    std::vector<Row> out(kFrame.begin(), kFrame.end());
    addPage1(out);
    addPage2(out);
    addPage3(out);
    addPage4(out);
    addPage5(out);
    addPage6(out);
    addPage7(out);
    return out;
}

// Shorthands for kPageChildren: a child state with both flags set, one with both clear, and a bar
// that is neither placed nor given a range.
constexpr ChildState kShown{true, true};
constexpr ChildState kHidden{false, false};
constexpr BarPlacement kNoBar{false, {}, 0};

// Which child windows each page shows. Page 1's content bar stays hidden with an empty range.
constexpr std::array<PageChildren, kPageCount> kPageChildren{{
    {kHidden, kHidden, kHidden, kShown, {true, {369, 177, 419, 257}, 5}, {false, {545, 177, 595, 257}, 5}},
    {kShown,
     {true, false},
     kHidden,
     kHidden,
     {true, {183, 152, 198, 253}, 7},
     {true, {362, 152, 377, 253}, 7}},
    {kShown, kHidden, kHidden, kHidden, {true, {181, 115, 231, 241}, 7}, {true, {357, 115, 407, 241}, 7}},
    {kHidden, kHidden, kHidden, kHidden, kNoBar, kNoBar},
    {kHidden, kHidden, kHidden, kHidden, kNoBar, kNoBar},
    {kHidden, kHidden, kHidden, kHidden, kNoBar, kNoBar},
    {kHidden, kHidden, kHidden, kHidden, kNoBar, kNoBar},
}};

} // namespace

// The table is built on the first call under the language's rules for function-local statics. The
// returned span stays valid for the whole run.
std::span<const EditorControlRow> controls() {
    static const std::vector<Row> table = buildTable();
    return table;
}

std::span<const PaneRow> panes() {
    return kPanes;
}

// Row k moves down by k times step, counting from 0. Example: page 1's catalogue pane, row 2,
// gives {229, 208, 367, 223}.
Rect rowRect(const PaneRow& pane, int row) {
    const int dy = row * pane.step;
    return {pane.firstRect.left, pane.firstRect.top + dy, pane.firstRect.right, pane.firstRect.bottom + dy};
}

// Returns the first pane that matches both page and catalogue flag. Pages 4 to 7 have no panes and
// give null.
const PaneRow* paneOf(int page, bool catalogue) {
    for (const auto& pane : kPanes) {
        if (pane.page == page && pane.catalogue == catalogue) return &pane;
    }
    return nullptr;
}

// Finds the pane whose range [firstRow, firstRow + rows) holds the id. For example, 245 falls in
// page 2's pane of 241 to 247, while 248 matches no pane and gives null.
const PaneRow* paneOfRow(int id) {
    for (const auto& pane : kPanes) {
        if (id >= pane.firstRow && id < pane.firstRow + pane.rows) return &pane;
    }
    return nullptr;
}

// A page outside 1 to kPageCount falls back to page 1, so 0 and 8 both return page 1's entry.
const PageChildren& pageChildren(int page) {
    if (page < 1 || page > kPageCount) page = 1;
    return kPageChildren[static_cast<std::size_t>(page - 1)];
}

} // namespace tovik::layout::keymap
