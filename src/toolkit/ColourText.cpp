/*
 * Converts between colours and their text in the settings. Reading tries the fixed names, then the
 * system names, then a number, whose top byte decides between an index into the system table and a
 * plain colour. Writing knows only the fixed names and the number form, so a system colour is
 * written as the value it had and no longer follows the desktop's theme.
 */
#include "toolkit/ColourText.h"

#include "core/IntegerText.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>

namespace fotarium {

namespace {

struct NamedColour {
    const char* name;
    int red, green, blue;
};

// Searched in both directions, so neither a name nor a set of values may stand here twice, or the
// later entry would never be found.
constexpr std::array<NamedColour, 20> namedColours{{
    {"clBlack", 0, 0, 0},       {"clMaroon", 128, 0, 0},      {"clGreen", 0, 128, 0},
    {"clOlive", 128, 128, 0},   {"clNavy", 0, 0, 128},        {"clPurple", 128, 0, 128},
    {"clTeal", 0, 128, 128},    {"clGray", 128, 128, 128},    {"clSilver", 192, 192, 192},
    {"clRed", 255, 0, 0},       {"clLime", 0, 255, 0},        {"clYellow", 255, 255, 0},
    {"clBlue", 0, 0, 255},      {"clFuchsia", 255, 0, 255},   {"clAqua", 0, 255, 255},
    {"clWhite", 255, 255, 255}, {"clMoneyGreen", 192, 220, 192}, {"clSkyBlue", 166, 202, 240},
    {"clCream", 255, 251, 240}, {"clMedGray", 160, 160, 164},
}};

struct SystemColour {
    const char* name; // empty where the old desktop had no colour at that index
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The desktop's theme colours, at the indices the old settings files use in
// the low byte of a system colour value, mapped onto the nearest palette role.
constexpr std::array<SystemColour, 31> systemColours{{
    {"clScrollBar", QPalette::Active, QPalette::Mid},
    {"clBackground", QPalette::Active, QPalette::Window},
    {"clActiveCaption", QPalette::Active, QPalette::Highlight},
    {"clInactiveCaption", QPalette::Inactive, QPalette::Highlight},
    {"clMenu", QPalette::Active, QPalette::Window},
    {"clWindow", QPalette::Active, QPalette::Base},
    {"clWindowFrame", QPalette::Active, QPalette::Shadow},
    {"clMenuText", QPalette::Active, QPalette::WindowText},
    {"clWindowText", QPalette::Active, QPalette::Text},
    {"clCaptionText", QPalette::Active, QPalette::HighlightedText},
    {"clActiveBorder", QPalette::Active, QPalette::Window},
    {"clInactiveBorder", QPalette::Inactive, QPalette::Window},
    {"clAppWorkSpace", QPalette::Active, QPalette::Dark},
    {"clHighlight", QPalette::Active, QPalette::Highlight},
    {"clHighlightText", QPalette::Active, QPalette::HighlightedText},
    {"clBtnFace", QPalette::Active, QPalette::Button},
    {"clBtnShadow", QPalette::Active, QPalette::Dark},
    {"clGrayText", QPalette::Disabled, QPalette::Text},
    {"clBtnText", QPalette::Active, QPalette::ButtonText},
    {"clInactiveCaptionText", QPalette::Inactive, QPalette::HighlightedText},
    {"clBtnHighlight", QPalette::Active, QPalette::Light},
    {"cl3DDkShadow", QPalette::Active, QPalette::Shadow},
    {"cl3DLight", QPalette::Active, QPalette::Midlight},
    {"clInfoText", QPalette::Active, QPalette::ToolTipText},
    {"clInfoBk", QPalette::Active, QPalette::ToolTipBase},
    {"", QPalette::Active, QPalette::Window},
    {"clHotLight", QPalette::Active, QPalette::Link},
    {"clGradientActiveCaption", QPalette::Active, QPalette::Highlight},
    {"clGradientInactiveCaption", QPalette::Inactive, QPalette::Highlight},
    {"clMenuHighlight", QPalette::Active, QPalette::Highlight},
    {"clMenuBar", QPalette::Active, QPalette::Window},
}};

// Asks the palette afresh on each call, so a changed theme shows at the next reading.
QColor systemColour(const SystemColour& entry)
{
    return QGuiApplication::palette().color(entry.group, entry.role);
}

} // namespace

QColor colourFromText(const QString& text)
{
    for (const auto& named : namedColours)
        if (text.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return QColor(named.red, named.green, named.blue);
    // The entry without a name is skipped, as it only keeps the later indices in place.
    for (const auto& system : systemColours)
        if (*system.name && text.compare(QLatin1String(system.name), Qt::CaseInsensitive) == 0)
            return systemColour(system);

    // The cast wraps negative numbers: -16777201 becomes 0xFF00000F, whose low byte 15 leads to
    // clBtnFace.
    const quint32 value = quint32(integerFromText(text));
    if (value >> 24 == 0xFF) {
        // An index the desktop does not know has no colour there: black.
        const quint32 index = value & 0xFF;
        // Index 25 is inside the table but has no name, so it ends in black like 31 and above.
        if (index < systemColours.size() && *systemColours[index].name)
            return systemColour(systemColours[index]);
        return QColor(Qt::black);
    }
    // Red is in the lowest byte: $00BBFFFF gives red 255, green 255, blue 187. A top byte other
    // than 0xFF is ignored.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// Alpha is neither compared nor written, so a half-transparent red comes out as clRed.
QString colourToText(const QColor& colour)
{
    for (const auto& named : namedColours)
        if (colour.red() == named.red && colour.green() == named.green && colour.blue() == named.blue)
            return QLatin1String(named.name);
    const quint32 value = quint32(colour.red()) | (quint32(colour.green()) << 8)
        | (quint32(colour.blue()) << 16);
    // Padding to eight digits keeps the leading zeros: red 1, green 2, blue 3 gives "$00030201",
    // which colourFromText reads back as the same colour.
    return QLatin1Char('$') + QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace fotarium
