/*
 * Parses a layout in one forward pass: readReportLayout opens the file, and LayoutReader descends
 * from report to page to band to object, building the tree on the way. For each element an
 * Attributes copy is taken first, the wanted values are read from it, and checkAllKnown then
 * refuses what was not asked for; only after that does the reader move on to the children. The
 * loops also stop on broken XML without saying so, and failXml turns the stored error into an
 * exception. Failures are thrown as an Error, so no partial layout is returned.
 */
#include "report/ReportReader.h"

#include "core/Error.h"

#include <QFile>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>

namespace fotarium {

namespace {

// One element's attributes, read by name; every attribute must be asked for
// once, so that a misspelt one is reported instead of silently ignored.
class Attributes {
public:
    // Copies the attributes, element name and line number, since the reader's own change as soon
    // as it moves on. The colour reader is held by reference and must outlive this object.
    Attributes(const QXmlStreamReader& xml, const QString& fileName, const ColourReader& readColour)
        : attributes_(xml.attributes()), element_(xml.name().toString()), fileName_(fileName),
          line_(xml.lineNumber()), readColour_(readColour)
    {
    }

    // Marks the name as known even when the attribute is absent. The fallback stands in only for
    // an absent attribute; one written as empty comes back as an empty text.
    QString text(const char* name, const QString& fallback = {})
    {
        used_.insert(QLatin1String(name));
        const QStringView value = attributes_.value(QLatin1String(name));
        return attributes_.hasAttribute(QLatin1String(name)) ? value.toString() : fallback;
    }

    // Empty and absent both give the fallback here, unlike in text(). The conversion takes a point
    // as the decimal sign whatever the system's locale, as in "910.87".
    double number(const char* name, double fallback = 0)
    {
        const QString value = text(name);
        if (value.isEmpty())
            return fallback;
        bool ok = false;
        const double result = value.toDouble(&ok);
        if (!ok || !std::isfinite(result))
            fail(QStringLiteral("the %1 \"%2\" is not a number").arg(QLatin1String(name), value));
        return result;
    }

    // Only the exact lower-case words count: "True" or "1" is an error, not a silent false.
    bool flag(const char* name, bool fallback)
    {
        const QString value = text(name);
        if (value.isEmpty())
            return fallback;
        if (value == QLatin1String("true"))
            return true;
        if (value == QLatin1String("false"))
            return false;
        fail(QStringLiteral("the %1 \"%2\" is neither true nor false").arg(QLatin1String(name), value));
    }

    QColor colour(const char* name, const QColor& fallback)
    {
        const QString value = text(name);
        if (value.isEmpty())
            return fallback;
        try {
            return readColour_(value);
        } catch (const Error&) {
            // The colour reader is given neither file nor line, so its error is replaced by one
            // that names both.
            fail(QStringLiteral("the %1 \"%2\" is not a colour").arg(QLatin1String(name), value));
        }
    }

    // One of the given words; the index of the word found.
    int choice(const char* name, const QStringList& words, int fallback)
    {
        const QString value = text(name);
        if (value.isEmpty())
            return fallback;
        // The match is case-sensitive, so "a4" is refused. Callers use the index in an array or
        // enum, whose order must match that of the words.
        const int index = int(words.indexOf(value));
        if (index < 0)
            fail(QStringLiteral("the %1 \"%2\" is not one of %3")
                     .arg(QLatin1String(name), value, words.join(QLatin1String(", "))));
        return index;
    }

    // Call it after the last read of the element's attributes: a name not asked for by then counts
    // as unknown.
    void checkAllKnown() const
    {
        for (const auto& attribute : attributes_)
            if (!used_.contains(attribute.name().toString()))
                fail(QStringLiteral("the attribute \"%1\" is unknown").arg(attribute.name()));
    }

    [[noreturn]] void fail(const QString& what) const
    {
        throw Error(QStringLiteral("The report layout \"%1\" cannot be used: in <%2> at line %3, %4.")
                        .arg(fileName_, element_)
                        .arg(line_)
                        .arg(what));
    }

private:
    QXmlStreamAttributes attributes_;
    QString element_;
    QString fileName_;
    qint64 line_;
    const ColourReader& readColour_;
    QSet<QString> used_;
};

class LayoutReader {
public:
    LayoutReader(QIODevice* device, const QString& fileName, const ColourReader& readColour)
        : xml_(device), fileName_(fileName), readColour_(readColour)
    {
    }

    std::vector<std::unique_ptr<ReportPage>> read()
    {
        std::vector<std::unique_ptr<ReportPage>> pages;
        if (!xml_.readNextStartElement())
            failXml();
        if (xml_.name() != QLatin1String("report"))
            failElement();
        // Nothing has been asked for, so any attribute on the root is an error.
        Attributes(xml_, fileName_, readColour_).checkAllKnown();
        while (xml_.readNextStartElement()) {
            if (xml_.name() != QLatin1String("page"))
                failElement();
            pages.push_back(readPage());
        }
        // The loops of all levels end on an XML error just as on a closing tag, so this check must
        // come before the pages are returned; otherwise a truncated file would pass as a shorter
        // layout.
        failXml();
        if (pages.empty())
            throw Error(QStringLiteral("The report layout \"%1\" cannot be used: it has no page.")
                            .arg(fileName_));
        return pages;
    }

private:
    std::unique_ptr<ReportPage> readPage()
    {
        auto page = std::make_unique<ReportPage>();
        Attributes attributes(xml_, fileName_, readColour_);
        page->name = attributes.text("name");
        static const QStringList papers{QStringLiteral("A4"), QStringLiteral("A3"), QStringLiteral("A5"),
                                        QStringLiteral("Letter"), QStringLiteral("Legal")};
        // Runs parallel to papers: "Letter" is at index 3 in both. A new size must go into both at
        // the same place.
        static const QPageSize::PageSizeId paperIds[]{QPageSize::A4, QPageSize::A3, QPageSize::A5,
                                                      QPageSize::Letter, QPageSize::Legal};
        page->paper = QPageSize(paperIds[attributes.choice("paper", papers, 0)]);
        page->orientation = attributes.choice("orientation",
                                              {QStringLiteral("portrait"), QStringLiteral("landscape")}, 0)
                == 0
            ? QPageLayout::Portrait
            : QPageLayout::Landscape;
        page->marginsMm = QMarginsF(attributes.number("leftMarginMm"), attributes.number("topMarginMm"),
                                    attributes.number("rightMarginMm"),
                                    attributes.number("bottomMarginMm"));
        attributes.checkAllKnown();
        while (xml_.readNextStartElement()) {
            if (xml_.name() != QLatin1String("band"))
                failElement();
            page->bands.push_back(readBand());
        }
        return page;
    }

    std::unique_ptr<ReportBand> readBand()
    {
        auto band = std::make_unique<ReportBand>();
        Attributes attributes(xml_, fileName_, readColour_);
        band->name = attributes.text("name");
        // The index is cast to the enum, so the enumerators must keep the order of these words.
        // Without the attribute, index 1 makes it a masterData band.
        band->kind = ReportBand::Kind(attributes.choice(
            "kind", {QStringLiteral("reportTitle"), QStringLiteral("masterData"), QStringLiteral("pageFooter")},
            1));
        band->height = attributes.number("height");
        band->stretch = attributes.flag("stretch", false);
        band->visible = attributes.flag("visible", true);
        attributes.checkAllKnown();
        while (xml_.readNextStartElement())
            band->objects.push_back(readObject());
        return band;
    }

    // The reader for the kind takes its own attributes first, then the shared ones are read here
    // from the same Attributes, so that one check covers both sets.
    std::unique_ptr<ReportObject> readObject()
    {
        Attributes attributes(xml_, fileName_, readColour_);
        std::unique_ptr<ReportObject> object;
        if (xml_.name() == QLatin1String("text"))
            object = readText(attributes);
        else if (xml_.name() == QLatin1String("picture"))
            object = readPicture(attributes);
        else if (xml_.name() == QLatin1String("gradient"))
            object = readGradient(attributes);
        else
            failElement();
        object->name = attributes.text("name");
        object->visible = attributes.flag("visible", true);
        object->box = QRectF(attributes.number("left"), attributes.number("top"), attributes.number("width"),
                             attributes.number("height"));
        object->align = ReportObject::Align(attributes.choice(
            "align",
            {QStringLiteral("none"), QStringLiteral("centre"), QStringLiteral("right"), QStringLiteral("client")},
            0));
        attributes.checkAllKnown();
        // A text takes its content, which also moves the reader to the closing tag; a child
        // element there sets an XML error that failXml throws below. The other kinds must reach
        // their closing tag without meeting a child.
        if (auto* text = dynamic_cast<ReportText*>(object.get()))
            text->text = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        else if (xml_.readNextStartElement())
            failElement();
        failXml();
        return object;
    }

    // The fallbacks given here are stored whenever an attribute is left out, replacing what the
    // new object started with, so a default is changed here.
    static std::unique_ptr<ReportObject> readText(Attributes& attributes)
    {
        auto text = std::make_unique<ReportText>();
        text->font = QFont(attributes.text("font", QStringLiteral("Tahoma")));
        const double points = attributes.number("fontSize", 10);
        if (points <= 0)
            attributes.fail(QStringLiteral("the fontSize must be above 0"));
        // Whole pixels at 96 per inch, as the layouts were drawn: 10 pt is 13 pixels.
        text->font.setPixelSize(int(std::lround(points * reportUnitsPerPoint)));
        // Unhinted, so that a line measures the same on the screen, in a PDF and on paper.
        text->font.setHintingPreference(QFont::PreferNoHinting);
        text->font.setBold(attributes.flag("bold", false));
        text->font.setItalic(attributes.flag("italic", false));
        text->colour = attributes.colour("colour", Qt::black);
        static const Qt::Alignment alignments[]{Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        text->alignment = alignments[attributes.choice(
            "alignment", {QStringLiteral("left"), QStringLiteral("centre"), QStringLiteral("right")}, 0)];
        text->allowExpressions = attributes.flag("allowExpressions", true);
        text->autoWidth = attributes.flag("autoWidth", false);
        text->stretchHeight = attributes.flag("stretchHeight", false);
        return text;
    }

    static std::unique_ptr<ReportObject> readPicture(Attributes& attributes)
    {
        auto picture = std::make_unique<ReportPicture>();
        picture->fit.stretch = attributes.flag("stretch", true);
        picture->fit.keepAspect = attributes.flag("keepAspect", true);
        picture->fit.centre = attributes.flag("centre", false);
        picture->fit.autoSize = attributes.flag("autoSize", false);
        picture->smooth = attributes.flag("smooth", false);
        // Left out, it becomes an invalid QColor, which isValid() can tell apart from black.
        picture->transparentColour = attributes.colour("transparentColour", QColor());
        return picture;
    }

    static std::unique_ptr<ReportObject> readGradient(Attributes& attributes)
    {
        auto gradient = std::make_unique<ReportGradient>();
        gradient->startColour = attributes.colour("startColour", Qt::white);
        gradient->endColour = attributes.colour("endColour", Qt::white);
        // Cut towards zero, so 2.9 gives 2 steps, while 0.5 gives 0 and is refused.
        gradient->steps = int(attributes.number("steps", 256));
        if (gradient->steps < 1)
            attributes.fail(QStringLiteral("the steps must be 1 or more"));
        return gradient;
    }

    // Does nothing while the XML is sound, so it can be called at any point of the pass.
    void failXml() const
    {
        if (!xml_.hasError())
            return;
        throw Error(QStringLiteral("The report layout \"%1\" is not well-formed XML: %2 (line %3, column %4).")
                        .arg(fileName_, xml_.errorString())
                        .arg(xml_.lineNumber())
                        .arg(xml_.columnNumber()));
    }

    [[noreturn]] void failElement() const
    {
        // Broken XML is reported first; an unknown element would be the wrong complaint once the
        // parser has failed.
        failXml();
        throw Error(QStringLiteral("The report layout \"%1\" cannot be used: the element <%2> at line %3 "
                                   "is not known here.")
                        .arg(fileName_, xml_.name())
                        .arg(xml_.lineNumber()));
    }

    QXmlStreamReader xml_;
    QString fileName_;
    const ColourReader& readColour_;
};

} // namespace

std::vector<std::unique_ptr<ReportPage>> readReportLayout(const QString& fileName, const ColourReader& readColour)
{
    // The file outlives the reader, which works on it through a plain pointer, and is closed on
    // return or when an Error passes through.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("The report layout \"%1\" cannot be read: %2.").arg(fileName, file.errorString()));
    return LayoutReader(&file, fileName, readColour).read();
}

} // namespace fotarium
