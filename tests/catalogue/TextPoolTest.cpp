// The text pool's collation ranks against QCollator's own sort keys, for
// names in several scripts and locales: the list must keep the order the
// user's locale gives, whatever way the ranks are worked out.
#include "catalogue/TextPool.h"

#include "catalogue/Collation.h"

#include <QCollator>

#include <gtest/gtest.h>
#include <unicode/ucol.h>
#include <unicode/uset.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace fotarium {
namespace {

QByteArray sample(const char* utf8) { return QByteArray(utf8); }

const std::vector<QByteArray> Names = {
    // Latin with accents, one of them decomposed (e and a combining acute)
    sample("Éclair.jpg"), sample("eclair.jpg"), sample("Eclair.jpg"), sample("e\xcc\x81" "clair.jpg"), sample("éclair.jpg"),
    sample("Ärger.JPG"), sample("Arger.JPG"), sample("Zebra.jpg"), sample("Øre.jpg"), sample("Straße.jpg"),
    sample("Strasse.jpg"), sample("ﬁle.jpg"), sample("file.jpg"), sample("Ǆemal.jpg"),
    // Cyrillic, Greek, CJK, Hangul
    sample("Москва.jpg"), sample("москва.jpg"), sample("Ёлка.jpg"), sample("Елка.jpg"), sample("Αθήνα.jpg"),
    sample("αθηνα.jpg"), sample("Ωμέγα.jpg"), sample("東京.jpg"), sample("東京タワー.jpg"), sample("とうきょう.jpg"),
    sample("トウキョウ.jpg"), sample("서울.jpg"), sample("北京.JPG"),
    // digits, case, punctuation, the names cameras and phones give
    sample("IMG_0001.JPG"), sample("img_0001.jpg"), sample("IMG_10.JPG"), sample("IMG_9.JPG"), sample("IMG_0001 (1).JPG"),
    sample("PXL_20240817_101500123.jpg"), sample("20240817_101500.jpg"), sample("2024-08-17.jpg"),
    sample("Camera/2024/08/17/PXL_20240817_101500123.jpg"), sample("(copy) a.jpg"), sample("_a.jpg"), sample("-a.jpg"),
    sample("a b.jpg"), sample("a.jpg"), sample("A.jpg"), sample(".hidden.jpg"), sample("😀.jpg"), sample("\xef\xbf\xbd"),
    sample(""),
    // bytes that are no UTF-8: collated as the text Qt reads from them
    sample("caf\xe9.jpg"), sample("\xff\xfe.jpg"),
};

int sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

class TextPoolCollation : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QString::fromLatin1(GetParam()))); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_P(TextPoolCollation, RanksAndComparesAsQCollatorsSortKeys)
{
    const QCollator collator;
    std::vector<QCollatorSortKey> keys;
    for (const QByteArray& name : Names)
        keys.push_back(collator.sortKey(QString::fromUtf8(name)));
    // Half the texts ranked at first, the other half placed among them later.
    TextPool pool;
    std::vector<TextId> ids;
    for (std::size_t i = 0; i < Names.size(); i += 2)
        ids.push_back(pool.intern(QByteArrayView(Names[i])));
    pool.ranks(collator);
    for (std::size_t i = 1; i < Names.size(); i += 2)
        ids.push_back(pool.intern(QByteArrayView(Names[i])));
    std::vector<std::size_t> nameOf;
    for (std::size_t i = 0; i < Names.size(); i += 2)
        nameOf.push_back(i);
    for (std::size_t i = 1; i < Names.size(); i += 2)
        nameOf.push_back(i);

    const auto& ranks = pool.ranks(collator);
    for (std::size_t a = 0; a < ids.size(); ++a) {
        for (std::size_t b = 0; b < ids.size(); ++b) {
            const int expected = sign(keys[nameOf[a]].compare(keys[nameOf[b]]));
            const QString pair = QString::fromUtf8(Names[nameOf[a]]) + QStringLiteral(" | ") + QString::fromUtf8(Names[nameOf[b]]);
            EXPECT_EQ(sign(int(ranks[ids[a]]) - int(ranks[ids[b]])), expected) << qPrintable(pair);
            EXPECT_EQ(sign(pool.compare(ids[a], ids[b], collator)), expected) << qPrintable(pair);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, TextPoolCollation,
                         ::testing::Values("en_US", "de_DE", "sv_SE", "ru_RU", "el_GR", "ja_JP", "zh_CN", "C"));

// Names of printable ASCII only, ranked by the table of their characters'
// weights where the locale allows it: every printable character, case,
// names that begin others, and the letter pairs some locales collate as
// one letter (Danish "aa", Czech "ch", Spanish "ll") or in their own order
// (Lithuanian "y", Estonian "z", Swedish "w").
std::vector<QByteArray> plainNames()
{
    std::vector<QByteArray> names;
    for (char c = 0x20; c <= 0x7e; ++c)
        names.push_back(QByteArray(1, c) + "x");
    for (const char* name : {"", "a", "A", "aa", "Aa", "AA", "ab", "aB", "a-b", "a b", "a_b", "ab.jpg", "abc", "ch", "cz",
                             "Ch", "h", "ll", "lz", "y", "i", "z", "s", "w", "v", "IMG_0001.JPG", "img_0001.jpg",
                             "IMG_0001 (1).JPG", "IMG_10.JPG", "IMG_9.JPG", "PXL_20240817_101500123.jpg",
                             "20240817_101500.jpg", "Camera/2024/08/17/PXL_20240817_101500123.jpg",
                             "Camera/2024/08/17/PXL_20240817_101500123.JPG", "Camera/2024/08/17/PXL_20240817_10150012.jpg",
                             "Camera/2024/08/17/PXL_20240817_101500123.jpg.bak", "camera/2024/08/17/PXL_20240817_101500123.jpg",
                             "Camera/2024/08/17/PXL-20240817_101500123.jpg", "~~", "{x}", "x1",
                             "x10", "X1", "x-1", "x'1", "x.1", "x,1"})
        names.push_back(QByteArray(name));
    // Names that share long starts, the folders of an import from the top,
    // and names that part or end around the 13th and 26th characters.
    for (const char* name : {"Camera/2024/08/17/PXL_20240817_101500124.jpg", "Camera/2024/08/17/pxl_20240817_101500123.jpg",
                             "Camera/2024/08/17/PXL_20240817_101500123.JPG", "Camera/2024/08/17/", "Camera/2024/08/17",
                             "Camera/2024/08/1", "Camera/2024/08/17 b/a.jpg", "Camera/2024/08/17-b/a.jpg",
                             "2022/Trip 132/IMG_6252.JPG", "2022/Trip 13/IMG_6252.JPG", "2022/Trip 132 b/IMG_6252.JPG",
                             "2022/trip 132/IMG_6252.JPG", "abcdefghijkl", "abcdefghijklm", "abcdefghijklM", "abcdefghijklmn",
                             "abcdefghijklm.jpg", "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwxyZ",
                             "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxy z", "abcdefghijklmnopqrstuvwxyz0"})
        names.push_back(QByteArray(name));
    return names;
}

class PlainNameCollation : public TextPoolCollation {};

TEST_P(PlainNameCollation, RanksAndComparesAsQCollatorsSortKeys)
{
    const QCollator collator;
    const std::vector<QByteArray> names = plainNames();
    TextPool pool;
    std::vector<TextId> ids;
    std::vector<QCollatorSortKey> keys;
    for (const QByteArray& name : names) {
        ids.push_back(pool.intern(QByteArrayView(name)));
        keys.push_back(collator.sortKey(QString::fromLatin1(name)));
    }
    const auto& ranks = pool.ranks(collator);
    for (std::size_t a = 0; a < names.size(); ++a) {
        for (std::size_t b = 0; b < names.size(); ++b) {
            const int expected = sign(keys[a].compare(keys[b]));
            const QString pair = QString::fromLatin1(names[a] + " | " + names[b]);
            EXPECT_EQ(sign(int(ranks[ids[a]]) - int(ranks[ids[b]])), expected) << qPrintable(pair);
            EXPECT_EQ(sign(pool.compare(ids[a], ids[b], collator)), expected) << qPrintable(pair);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, PlainNameCollation,
                         ::testing::Values("en_US", "da_DK", "cs_CZ", "es_ES", "lt_LT", "et_EE", "sv_SE", "fr_CA", "de_AT",
                                           "tr_TR", "ja_JP", "C"));

// The table of plain weights stands on this: in the root collation, which
// every locale tailors, no printable character expands, and no contraction
// or context is made of printable characters alone.
TEST(Collation, RootHasEveryPrintableCharacterStandAlone)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator* root = ucol_open("", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    USet* contractions = uset_openEmpty();
    USet* expansions = uset_openEmpty();
    ucol_getContractionsAndExpansions(root, contractions, expansions, true, &status);
    ASSERT_TRUE(U_SUCCESS(status));
    for (UChar32 c = 0x20; c <= 0x7e; ++c)
        EXPECT_FALSE(uset_contains(expansions, c)) << char(c);
    for (int32_t item = 0; item < uset_getItemCount(contractions); ++item) {
        UChar32 start = 0, end = 0;
        std::array<UChar, 64> text{};
        const int32_t length = uset_getItem(contractions, item, &start, &end, text.data(), int32_t(text.size()), &status);
        ASSERT_TRUE(U_SUCCESS(status));
        EXPECT_FALSE(length > 0 && std::all_of(text.begin(), text.begin() + length, [](UChar u) { return u >= 0x20 && u <= 0x7e; }))
            << QString::fromUtf16(reinterpret_cast<const char16_t*>(text.data()), length).toStdString();
    }
    uset_close(contractions);
    uset_close(expansions);
    ucol_close(root);
}

TEST(Collation, WeighsPlainNamesByTheirCharactersWhereTheLocaleAllows)
{
    struct Case {
        const char* locale;
        bool plain;
    };
    for (const Case& c : {Case{"en_US", true}, Case{"de_DE", true}, Case{"da_DK", false}, Case{"cs_CZ", false}}) {
        QCollator collator{QLocale(QString::fromLatin1(c.locale))};
        const Collation collation(collator);
        EXPECT_EQ(collation.hasPlainKey("IMG_0001.JPG"), c.plain) << c.locale;
        EXPECT_FALSE(collation.hasPlainKey("caf\xc3\xa9.jpg")) << c.locale;
        EXPECT_FALSE(collation.hasPlainKey("a\tb")) << c.locale;
    }
}

// Enough names that the ranking shares them out among threads: folders of
// days with the names phones give, some differing in case alone, a few in
// other scripts, three in four ranked first and the rest placed among them.
TEST(TextPool, RanksManyNamesInFoldersAsQCollatorsSortKeys)
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const QCollator collator;
    QLocale::setDefault(QLocale::system());
    std::vector<QByteArray> names;
    for (int i = 0; i < 90000; ++i) {
        const int day = i / 40 % 28 + 1, month = i / 1120 % 12 + 1;
        QByteArray name = QStringLiteral("Camera/2024/%1/%2/PXL_2024%1%2_%3.jpg")
                              .arg(month, 2, 10, QLatin1Char('0'))
                              .arg(day, 2, 10, QLatin1Char('0'))
                              .arg(i * 7919 % 100000, 9, 10, QLatin1Char('0'))
                              .toUtf8();
        if (i % 7 == 0)
            name = name.toUpper();
        if (i % 101 == 0)
            name.replace("Camera", "Été");
        names.push_back(name);
    }
    TextPool pool;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i % 4 != 3)
            pool.intern(QByteArrayView(names[i]));
    }
    pool.ranks(collator);
    for (std::size_t i = 3; i < names.size(); i += 4)
        pool.intern(QByteArrayView(names[i]));
    const auto& ranks = pool.ranks(collator);
    ASSERT_EQ(ranks.size(), pool.size());

    std::vector<TextId> byRank(pool.size());
    std::iota(byRank.begin(), byRank.end(), 0u);
    std::sort(byRank.begin(), byRank.end(), [&](TextId a, TextId b) { return ranks[a] < ranks[b]; });
    QCollatorSortKey previous = collator.sortKey(pool.text(byRank.front()));
    for (std::size_t i = 1; i < byRank.size(); ++i) {
        const QCollatorSortKey key = collator.sortKey(pool.text(byRank[i]));
        EXPECT_EQ(sign(previous.compare(key)), sign(int(ranks[byRank[i - 1]]) - int(ranks[byRank[i]])))
            << qPrintable(pool.text(byRank[i - 1]) + QStringLiteral(" | ") + pool.text(byRank[i]));
        previous = key;
    }
}

// Texts ranked before that collate equal (é composed and decomposed) keep
// sharing their rank when new texts come before, between and after them.
TEST(TextPool, RankedTextsKeepTheirTiesAmongNewOnes)
{
    const QCollator collator(QLocale(QStringLiteral("en_US")));
    TextPool pool;
    const TextId composed = pool.intern(QByteArrayView("\xc3\xa9" "clair.jpg"));
    const TextId b = pool.intern(QByteArrayView("b.jpg"));
    const TextId decomposed = pool.intern(QByteArrayView("e\xcc\x81" "clair.jpg"));
    pool.ranks(collator);
    const TextId a = pool.intern(QByteArrayView("a.jpg"));
    const TextId f = pool.intern(QByteArrayView("f.jpg"));
    const TextId c = pool.intern(QByteArrayView("c.jpg"));
    const auto& ranks = pool.ranks(collator);
    EXPECT_EQ(ranks[composed], ranks[decomposed]);
    EXPECT_LT(ranks[a], ranks[b]);
    EXPECT_LT(ranks[b], ranks[c]);
    EXPECT_LT(ranks[c], ranks[composed]);
    EXPECT_LT(ranks[composed], ranks[f]);
}

TEST(TextPool, KeepsEachTextOnceAndItsBytesAsGiven)
{
    TextPool pool;
    const QByteArray longText(3 << 20, 'x'); // longer than a block of texts
    const TextId a = pool.intern(QByteArrayView("a.jpg"));
    const TextId big = pool.intern(QByteArrayView(longText));
    const TextId bad = pool.intern(QByteArrayView("caf\xe9"));
    EXPECT_EQ(pool.intern(QStringLiteral("a.jpg")), a);
    EXPECT_EQ(pool.intern(QByteArrayView(longText)), big);
    EXPECT_NE(pool.intern(QStringLiteral("caf\uFFFD")), bad); // another text in bytes, read the same
    EXPECT_EQ(pool.text(bad), QStringLiteral("caf\uFFFD"));
    EXPECT_EQ(pool.utf8(bad), QByteArrayView("caf\xe9"));
    EXPECT_EQ(pool.utf8(big), QByteArrayView(longText));
    EXPECT_EQ(pool.text(pool.intern(QByteArrayView(""))), QString());
    for (int i = 0; i < 100000; ++i) // past many blocks and several growths of the table
        pool.intern(QStringLiteral("PXL_%1.jpg").arg(i));
    EXPECT_EQ(pool.text(pool.intern(QStringLiteral("PXL_777.jpg"))), QStringLiteral("PXL_777.jpg"));
    EXPECT_EQ(pool.size(), 100005u);
}

// Names that begin with the folders of the name before them keep only the
// rest; each still reads, compares and is found as the bytes it was given.
TEST(TextPool, KeepsTheBytesOfNamesThatShareTheirFolders)
{
    const QByteArray folder = "2024/2024-08-17 Family/";
    const std::vector<QByteArray> cases{
        folder + "PXL_20240817_101500123.jpg",
        folder + "PXL_20240817_101500124.jpg",            // shares the folder of the one before
        folder + QByteArray(300, 'n') + ".jpg",           // longer than a copy on the stack
        folder + "caf\xe9.jpg",                           // no valid UTF-8 after a shared start
        folder,                                            // the folder alone
        "2024/a/x.jpg",                                    // a start too short to share
        "2024/2024-08-17 Family/Sub/PXL_1.jpg",            // a longer start
        folder + "PXL_20240817_101500125.jpg",            // after another start: stored whole again
    };
    TextPool pool;
    std::vector<TextId> ids;
    for (const QByteArray& text : cases)
        ids.push_back(pool.intern(QByteArrayView(text)));
    for (int i = 0; i < 60000; ++i) // a start shared across the end of a block
        pool.intern(QByteArrayView(folder + QByteArray::number(i) + ".jpg"));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const TextBytes bytes = pool.utf8(ids[i]);
        EXPECT_EQ(bytes.view(), QByteArrayView(cases[i])) << cases[i].constData();
        EXPECT_EQ(bytes.head().toByteArray() + bytes.tail().toByteArray(), cases[i]);
        EXPECT_EQ(pool.text(ids[i]), QString::fromUtf8(cases[i]));
        EXPECT_EQ(pool.intern(QByteArrayView(cases[i])), ids[i]);
    }
    for (int i = 0; i < 60000; i += 997)
        EXPECT_EQ(pool.utf8(pool.intern(QByteArrayView(folder + QByteArray::number(i) + ".jpg"))).view(),
                  QByteArrayView(folder + QByteArray::number(i) + ".jpg"));
    EXPECT_EQ(pool.size(), cases.size() + 60000);
}

} // namespace
} // namespace fotarium
