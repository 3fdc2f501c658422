/*
 * Pins down how colours and whole numbers are read from text and how colours are written back,
 * mostly through tables of texts and expected values. A colour number holds red in its lowest
 * byte, then green, then blue. With a top byte of 0xFF the rest is an index into the system
 * colours, which are looked up in the application's palette.
 */
#include "toolkit/ColourText.h"
#include "core/Error.h"
#include "core/IntegerText.h"

#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

using namespace fotarium;

TEST(ColourText, NamedColoursBothWays)
{
    struct Case {
        const char* name;
        int red, green, blue;
    };
    const Case cases[] = {
        {"clBlack", 0, 0, 0},       {"clMaroon", 128, 0, 0},      {"clGreen", 0, 128, 0},
        {"clOlive", 128, 128, 0},   {"clNavy", 0, 0, 128},        {"clPurple", 128, 0, 128},
        {"clTeal", 0, 128, 128},    {"clGray", 128, 128, 128},    {"clSilver", 192, 192, 192},
        {"clRed", 255, 0, 0},       {"clLime", 0, 255, 0},        {"clYellow", 255, 255, 0},
        {"clBlue", 0, 0, 255},      {"clFuchsia", 255, 0, 255},   {"clAqua", 0, 255, 255},
        {"clWhite", 255, 255, 255}, {"clMoneyGreen", 192, 220, 192}, {"clSkyBlue", 166, 202, 240},
        {"clCream", 255, 251, 240}, {"clMedGray", 160, 160, 164},
    };
    // Writing must give the exact spelling, while reading ignores letter case: CLBLACK is read
    // like clBlack.
    for (const Case& c : cases) {
        const QColor colour(c.red, c.green, c.blue);
        EXPECT_EQ(colourToText(colour), QLatin1String(c.name));
        EXPECT_EQ(colourFromText(QLatin1String(c.name)), colour) << c.name;
        EXPECT_EQ(colourFromText(QString::fromLatin1(c.name).toUpper()), colour) << c.name;
    }
}

TEST(ColourText, NumbersAndDollarForms)
{
    struct Case {
        const char* text;
        QColor colour;
    };
    // $000080FF has FF in the lowest byte for red, 80 in the next for green and 00 for blue, which
    // gives (255, 128, 0). Decimal 65280 is 0xFF00, so only green is set.
    const Case reads[] = {
        {"$00BBFFFF", QColor(255, 255, 187)}, {"$00FFCACA", QColor(202, 202, 255)},
        {"$000080FF", QColor(255, 128, 0)},   {"255", QColor(255, 0, 0)},
        {"$FF", QColor(255, 0, 0)},           {"0xFF", QColor(255, 0, 0)},
        {"0X00ff0000", QColor(0, 0, 255)},    {"65280", QColor(0, 255, 0)},
        {"$0100FF00", QColor(0, 255, 0)},     // a top byte other than 0xFF is not a colour part
        {"$FF0000FF", QColor(Qt::black)},     // a system colour index the desktop never had
    };
    for (const Case& c : reads)
        EXPECT_EQ(colourFromText(QLatin1String(c.text)), c.colour) << c.text;

    // Colours without a name are written as a dollar sign and eight hex digits, with blue before
    // green before red: (1, 2, 3) becomes $00030201.
    EXPECT_EQ(colourToText(QColor(255, 128, 0)), QStringLiteral("$000080FF"));
    EXPECT_EQ(colourToText(QColor(255, 255, 187)), QStringLiteral("$00BBFFFF"));
    EXPECT_EQ(colourToText(QColor(1, 2, 3)), QStringLiteral("$00030201"));
}

TEST(ColourText, SystemColoursComeFromThePalette)
{
    const QPalette palette = QGuiApplication::palette();
    const QColor face = palette.color(QPalette::Active, QPalette::Button);
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    struct Case {
        const char* text;
        QColor colour;
    };
    // -16777201 is $FF00000F read as a signed 32-bit number, so the name, the decimal and the hex
    // form must agree.
    const Case cases[] = {
        {"clBtnFace", face},      {"CLBTNFACE", face},      {"-16777201", face},
        {"$FF00000F", face},      {"clHighlight", highlight}, {"-16777203", highlight},
        {"clInfoBk", palette.color(QPalette::Active, QPalette::ToolTipBase)},
        {"clGrayText", palette.color(QPalette::Disabled, QPalette::Text)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(colourFromText(QLatin1String(c.text)), c.colour) << c.text;
}

TEST(ColourText, UnreadableTextThrowsTheConversionError)
{
    // $100000000 needs 33 bits. The message quotes the text unchanged, including the leading space
    // of " 255".
    for (const char* text : {"abc", "", "clRedd", "$", "0x", "$1G", "12.5", " 255", "$100000000"}) {
        try {
            colourFromText(QLatin1String(text));
            ADD_FAILURE() << "no error for '" << text << "'";
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), QStringLiteral("'%1' is not a valid integer value").arg(QLatin1String(text)));
        }
    }
}

TEST(IntegerText, WholeNumbersInDecimalAndHex)
{
    struct Case {
        const char* text;
        qint32 value;
    };
    // Hex may use all 32 bits and wraps to a signed value, so $FFFFFFFF is -1. The value counts
    // and not the number of digits: $000000001 has nine and is still 1.
    const Case cases[] = {
        {"0", 0},           {"42", 42},           {"+7", 7},          {"-1", -1},
        {"007", 7},         {"2147483647", 2147483647}, {"-2147483648", qint32(0x80000000u)},
        {"$1F", 31},        {"0x1f", 31},         {"$FFFFFFFF", -1},  {"-$10", -16},
        {"$000000001", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(integerFromText(QLatin1String(c.text)), c.value) << c.text;
    // Read as UTF-8 because one of the texts is a digit outside Latin-1, which must be refused.
    for (const char* text : {"2147483648", "-2147483649", "$1FFFFFFFF", "+", "-", "1a", "٣", "1 "})
        EXPECT_THROW(integerFromText(QString::fromUtf8(text)), Error) << text;
}
