#include "ColourText.h"

#include "Error.h"

#include <QApplication>
#include <QPalette>

#include <array>

namespace fotarium {

namespace {

struct NamedColour {
    const char* name;
    int red, green, blue;
};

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
    const char* name;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The desktop's theme colours under the names users of the old settings files know.
constexpr std::array<SystemColour, 21> systemColours{{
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
    {"clInfoBk", QPalette::Active, QPalette::ToolTipBase},
    {"clInfoText", QPalette::Active, QPalette::ToolTipText},
}};

QColor fromValue(quint32 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace

QColor colourFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    for (const auto& named : namedColours)
        if (trimmed.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return QColor(named.red, named.green, named.blue);
    for (const auto& system : systemColours)
        if (trimmed.compare(QLatin1String(system.name), Qt::CaseInsensitive) == 0)
            return QApplication::palette().color(system.group, system.role);

    bool ok = false;
    qint64 value = 0;
    if (trimmed.startsWith(QLatin1Char('$')))
        value = trimmed.mid(1).toLongLong(&ok, 16);
    else if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = trimmed.mid(2).toLongLong(&ok, 16);
    else if (!trimmed.isEmpty() && (trimmed[0].isDigit() || trimmed[0] == QLatin1Char('-')))
        value = trimmed.toLongLong(&ok, 10);
    if (!ok || value < INT32_MIN || value > UINT32_MAX)
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return fromValue(quint32(value));
}

QString colourToText(const QColor& colour)
{
    for (const auto& named : namedColours)
        if (colour.red() == named.red && colour.green() == named.green && colour.blue() == named.blue)
            return QLatin1String(named.name);
    const quint32 value = quint32(colour.red()) | (quint32(colour.green()) << 8)
        | (quint32(colour.blue()) << 16);
    return QStringLiteral("$%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace fotarium
