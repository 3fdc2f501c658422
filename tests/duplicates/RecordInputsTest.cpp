#include "duplicates/RecordInputs.h"

#include <gtest/gtest.h>

namespace fotarium {
namespace {

// Names kept in UTF-8 must still sort as QString sorts them.
TEST(ComesBeforeAsUtf16, OrdersNamesAsQStringDoes)
{
    const QString names[] = {
        QString(),
        QStringLiteral("a"),
        QStringLiteral("a.jpg"),
        QStringLiteral("B.jpg"),
        QStringLiteral("z.jpg"),
        QStringLiteral("\u00e9t\u00e9.jpg"),
        QStringLiteral("\u00e9t\u00e8.jpg"),
        QStringLiteral("\u4e2d.jpg"),
        QStringLiteral("x\ufffd.jpg"),            // from U+E000 to U+FFFF
        QStringLiteral("x\U0001F600.jpg"),        // beyond U+FFFF: before the one above
        QStringLiteral("x\U0001F601.jpg"),
        QStringLiteral("x\U00010000.jpg"),
        QStringLiteral("x\ud7ff.jpg"),            // just below the surrogates: before both
    };
    for (const QString& a : names) {
        for (const QString& b : names) {
            SCOPED_TRACE((a + QStringLiteral(" / ") + b).toStdString());
            const QByteArray utf8A = a.toUtf8();
            const QByteArray utf8B = b.toUtf8();
            EXPECT_EQ(comesBeforeAsUtf16({utf8A.constData(), std::size_t(utf8A.size())},
                                         {utf8B.constData(), std::size_t(utf8B.size())}),
                      a < b);
        }
    }
}

// Records sorted by "DateTime, Name", a missing time first, equals in the
// order given; their texts come back as they went in.
TEST(RecordInputs, SortsByDateTimeThenNameKeepingEquals)
{
    const QDateTime day1(QDate(2001, 1, 1), QTime(12, 0));
    const QDateTime day2(QDate(2001, 1, 2), QTime(12, 0));
    RecordInputs records;
    records.add(1, QStringLiteral("/p/"), QStringLiteral("b.jpg"), day2, false);
    records.add(2, QStringLiteral("/q/"), QStringLiteral("\u00e9.jpg"), day1, true);
    records.add(3, QStringLiteral("/p/"), QStringLiteral("a.jpg"), day2, false);
    records.add(4, QStringLiteral("/p/"), QStringLiteral("c.jpg"), QDateTime(), false);
    records.add(5, QStringLiteral("/r/"), QStringLiteral("a.jpg"), day2, false);
    records.sortByDateTimeAndName();
    QList<qint64> refs;
    for (std::size_t record = 0; record < records.size(); ++record)
        refs.append(records.ref(record));
    EXPECT_EQ(refs, (QList<qint64>{4, 2, 3, 5, 1}));
    EXPECT_EQ(records.file(1), QStringLiteral("/q/\u00e9.jpg"));
    EXPECT_TRUE(records.tagged(1));
    EXPECT_EQ(records.file(3), QStringLiteral("/r/a.jpg"));
}

} // namespace
} // namespace fotarium
