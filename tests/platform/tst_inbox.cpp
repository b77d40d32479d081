// Work handed from one thread to another: run on the receiving thread in the order posted, one item a turn,
// held while asked to and dropped once closed; and waits for the database marked on the window's thread
// only.

#include "platform/DatabaseWait.h"
#include "platform/Inbox.h"
#include "platform/RowBatch.h"

#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

class TestInbox : public QObject
{
    Q_OBJECT

private slots:
    // Items posted from several threads run on the inbox's thread, each thread's in the order it posted.
    void itemsRunOnItsThreadInTheOrderPosted()
    {
        QThread receiving;
        receiving.start();
        platform::Inbox inbox;
        inbox.moveToThread(&receiving);
        QList<int> ran; // touched on the receiving thread only
        std::atomic<int> elsewhere = 0;
        std::atomic<int> done = 0;
        const auto post = [&](int first) {
            for (int i = first; i < first + 500; ++i) {
                inbox.post([&, i] {
                    if (QThread::currentThread() != &receiving)
                        ++elsewhere;
                    ran.append(i);
                    ++done;
                });
            }
        };
        std::thread one(post, 0);
        std::thread two(post, 1000);
        one.join();
        two.join();
        QVERIFY(QTest::qWaitFor([&] { return done == 1000; }));
        receiving.quit();
        receiving.wait();

        QCOMPARE(elsewhere.load(), 0);
        QList<int> fromOne;
        QList<int> fromTwo;
        for (const int i : std::as_const(ran))
            (i < 1000 ? fromOne : fromTwo).append(i);
        QCOMPARE(fromOne.size(), 500);
        QVERIFY(std::is_sorted(fromOne.cbegin(), fromOne.cend()));
        QVERIFY(std::is_sorted(fromTwo.cbegin(), fromTwo.cend()));
    }

    // One item a turn: what else the thread has to do (a timer here) comes in between.
    void otherWorkComesBetweenItems()
    {
        platform::Inbox inbox;
        QStringList ran;
        QTimer::singleShot(0, this, [&] { ran.append("timer"); });
        for (const char* item : {"first", "second", "third"})
            inbox.post([&, item] { ran.append(item); });
        QVERIFY(QTest::qWaitFor([&] { return ran.size() == 4; }));
        QVERIFY(ran.indexOf("timer") < ran.indexOf("third"));
    }

    void heldItemsWaitAndClosedOnesAreDropped()
    {
        platform::Inbox inbox;
        bool holding = true;
        inbox.setHoldWhile([&] { return holding; });
        QStringList ran;
        inbox.post([&] { ran.append("held"); });
        QTest::qWait(50);
        QCOMPARE(ran, QStringList());
        QCOMPARE(inbox.waiting(), std::size_t(1));

        holding = false;
        inbox.resume();
        QVERIFY(QTest::qWaitFor([&] { return ran.size() == 1; }));

        inbox.post([&] { ran.append("dropped"); });
        inbox.close();
        inbox.post([&] { ran.append("ignored"); });
        QTest::qWait(50);
        QCOMPARE(ran, QStringList{"held"});
        QCOMPARE(inbox.waiting(), std::size_t(0));
    }

    // The window's thread installs the indicator; a thread of database work of its own marks nothing.
    void onlyTheWindowsThreadMarksWaits()
    {
        std::atomic<int> marked = 0;
        platform::DatabaseWait::setIndicator([&](bool waiting) {
            if (waiting)
                ++marked;
        });
        std::thread([] { const platform::DatabaseWait elsewhere; }).join();
        QCOMPARE(marked.load(), 0);
        {
            const platform::DatabaseWait here;
        }
        QCOMPARE(marked.load(), 1);
        platform::DatabaseWait::setIndicator({});
    }

    // Rows taken as plain values, a batch at a time, read back through a cursor of their own.
    void rowsAreTakenInBatches()
    {
        const platform::RowBatch all{{"Key", "Title"}, {{"a", "A"}, {"b", QVariant()}, {"c", "C"}}};
        platform::RowBatchCursor cursor(all);
        QCOMPARE(cursor.indexOf("title"), 1);
        const platform::RowBatch first = platform::takeRows(cursor, 2);
        const platform::RowBatch rest = platform::takeRows(cursor, 2);
        const platform::RowBatch none = platform::takeRows(cursor, 2);

        QCOMPARE(first.fields, all.fields);
        QCOMPARE(first.rows, all.rows.mid(0, 2));
        QCOMPARE(rest.rows, all.rows.mid(2));
        QVERIFY(none.isEmpty());
        QVERIFY(first.value(1, "TITLE").isNull());
        QVERIFY(!first.value(2, "Title").isValid());
        QVERIFY(!first.value(0, "Missing").isValid());
    }
};

QTEST_GUILESS_MAIN(TestInbox)
#include "tst_inbox.moc"
