// Pagination of a layout built in code: which page each band lands on, and the
// footer of every page.
#include "report/ReportPaginator.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace fotarium;

namespace {

// Gives each band one text object, named after the band with Text added. The paginated pages are
// searched by that name to learn where the band landed.
std::unique_ptr<ReportBand> band(ReportBand::Kind kind, const QString& name, double height)
{
    auto result = std::make_unique<ReportBand>();
    result->kind = kind;
    result->name = name;
    result->height = height;
    auto text = std::make_unique<ReportText>();
    text->name = name + QStringLiteral("Text");
    text->box = QRectF(0, 0, 100, 20);
    // The footer's text is a placeholder that becomes the page number; other bands print their own
    // name.
    text->text = kind == ReportBand::Kind::PageFooter ? QStringLiteral("[Page]") : name;
    result->objects.push_back(std::move(text));
    return result;
}

// The page (from 0) that lays out the object, -1 when none does.
int pageOf(const std::vector<LaidOutPage>& pages, const QString& name)
{
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].find(name))
            return int(i);
    return -1;
}

struct Case {
    const char* what;
    double title;                // 0: no title band
    // A hidden band is given by a negative height, so -800 means 800 units high and not visible.
    std::vector<double> masters; // heights of the master-data bands; negative: hidden
    // One entry per master band, counted from page 0; -1 for a hidden band, which no page holds.
    std::vector<int> pageOfMaster;
    int pages;
};

} // namespace

// A4 with 10 mm margins leaves 1046.9 units; the 50-unit footer leaves 996.9
// for the title and the data bands.
TEST(ReportPaginator, BandsGoWhereTheyFit)
{
    // With a title of 100, two bands of 400 end at 900 and fit into 996.9; a third would end at
    // 1300 and moves to page 1. 500 and 496 make 996 and just fit. Of seven bands of 300, three
    // take 900 units and a fourth would need 1200, so the pages hold 3, 3 and 1.
    const Case cases[] = {
        {"two bands fit on one page", 100, {400, 400}, {0, 0}, 1},
        {"a band that would reach into the footer starts a new page", 100, {400, 400, 400}, {0, 0, 1}, 2},
        {"bands filling the page exactly stay on it", 0, {500, 496}, {0, 0}, 1},
        {"a band taller than a page prints on an empty page", 0, {2000}, {0}, 1},
        {"after a tall band the next starts a page of its own", 0, {2000, 10}, {0, 1}, 2},
        {"a hidden band takes no room", 100, {400, -800, 400}, {0, -1, 0}, 1},
        {"many bands over several pages", 0, {300, 300, 300, 300, 300, 300, 300}, {0, 0, 0, 1, 1, 1, 2}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = std::make_unique<ReportPage>();
        page->marginsMm = QMarginsF(10, 10, 10, 10);
        if (c.title > 0)
            page->bands.push_back(band(ReportBand::Kind::ReportTitle, QStringLiteral("Title"), c.title));
        for (std::size_t i = 0; i < c.masters.size(); ++i) {
            // The sign only carries the visibility, so the band itself gets the height without it.
            auto master = band(ReportBand::Kind::MasterData, QStringLiteral("M%1").arg(i), std::abs(c.masters[i]));
            master->visible = c.masters[i] > 0;
            page->bands.push_back(std::move(master));
        }
        // Added after the data bands, yet its 50 units must be kept free on each page from the
        // start.
        page->bands.push_back(band(ReportBand::Kind::PageFooter, QStringLiteral("Footer"), 50));
        std::vector<std::unique_ptr<ReportPage>> layout;
        layout.push_back(std::move(page));

        const std::vector<LaidOutPage> pages = paginateReport(layout, {});

        // A wrong page count ends the whole test here, including the cases still to come.
        ASSERT_EQ(int(pages.size()), c.pages);
        if (c.title > 0) {
            EXPECT_EQ(pageOf(pages, QStringLiteral("TitleText")), 0);
        }
        for (std::size_t i = 0; i < c.masters.size(); ++i)
            EXPECT_EQ(pageOf(pages, QStringLiteral("M%1Text").arg(i)), c.pageOfMaster[i]) << "band " << i;
        // Each page must have its own footer, with numbers counted from 1.
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const LaidOutItem* footer = pages[i].find(QStringLiteral("FooterText"));
            ASSERT_NE(footer, nullptr);
            EXPECT_EQ(footer->text(), QString::number(i + 1));
        }
    }
}
