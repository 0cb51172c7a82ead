/*
 * Checks how typed settings turn stored text into values and back, working from both ends. Some
 * tests put raw text in with Settings::set and read it through a typed setting; others write
 * through the typed setting and look at the raw text with Settings::get. The settings are reached
 * as static members, so what keeps one test from seeing another's values is the TestEnv that
 * init() builds and cleanup() destroys. Several checks depend on that, since they first expect a
 * default.
 */
#include <memory>

#include <QTest>

#include "database/database_helper.h"
#include "database/settings.h"
#include "support/test_env.h"

// The typed settings: what each kind of value reads as when stored oddly.
class TestSettings final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again for every data row, so each row
    // starts with its key unset.
    void init() { m_env = std::make_unique<TestEnv>(); }
    // Without this, init() would build the next environment while the old one still lived, as
    // make_unique runs before the assignment frees the old object.
    void cleanup() { m_env.reset(); }

    void numberReadsWholeNumbersOnly_data();
    void numberReadsWholeNumbersOnly();
    void flagIsOnOnlyForOne_data();
    void flagIsOnOnlyForOne();
    void blankTemplateReadsAsDefault();
    void textShownFallsBackWhenBlank();
    void markersAreKeyedByMember();
    void valuesReadsOnlyTheNamedKeys();

private:
    std::unique_ptr<TestEnv> m_env;
};

// Blanks around the number and a leading sign are accepted. Whatever is not a whole number gives
// the default 20, not 0 and not the leading digits: "2.5" reads as 20, not 2.
void TestSettings::numberReadsWholeNumbersOnly_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("read");
    QTest::newRow("plain") << "7" << 7;
    QTest::newRow("blanks around") << " 7 " << 7;
    QTest::newRow("negative") << "-3" << -3;
    QTest::newRow("plus sign") << "+4" << 4;
    QTest::newRow("empty") << "" << 20;
    QTest::newRow("letters") << "ten" << 20;
    QTest::newRow("decimal") << "2.5" << 20;
    // Twenty digits exceed even 64 bits; the result is the default, not a clamped or wrapped
    // number.
    QTest::newRow("overflow") << "99999999999999999999" << 20;
}

void TestSettings::numberReadsWholeNumbersOnly()
{
    QFETCH(QString, stored);
    QFETCH(int, read);
    QCOMPARE(Settings::deactivateThresholdDays.read(), 20); // absent
    Settings::set(QStringLiteral("deactivate_threshold_days"), stored);
    QCOMPARE(Settings::deactivateThresholdDays.read(), read);
}

void TestSettings::flagIsOnOnlyForOne_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("on");
    QTest::newRow("one") << "1" << true;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("true") << "true" << false;
    QTest::newRow("one with blank") << "1 " << false;
}

void TestSettings::flagIsOnOnlyForOne()
{
    QFETCH(QString, stored);
    QFETCH(bool, on);
    // An absent flag reads as off, so the row's own text decides the next read.
    QVERIFY(!Settings::autoBackupEnabled.read());
    Settings::set(QStringLiteral("auto_backup_enabled"), stored);
    QCOMPARE(Settings::autoBackupEnabled.read(), on);
    // Writing replaces whatever text the row stored, so after "true" or "1 " the raw value is "1"
    // again.
    Settings::autoBackupEnabled.write(true);
    QCOMPARE(Settings::get(QStringLiteral("auto_backup_enabled")), QStringLiteral("1"));
}

void TestSettings::blankTemplateReadsAsDefault()
{
    const QString defaultText = Settings::receiptTemplate.defaultText();
    QVERIFY(defaultText.startsWith(QStringLiteral("✅ Payment Received")));
    // Spaces and a line break alone count as blank: stored() then reports nothing, and read()
    // falls back to the default text.
    Settings::receiptTemplate.write(QStringLiteral(" \n "));
    QCOMPARE(Settings::receiptTemplate.stored(), std::nullopt);
    QCOMPARE(Settings::receiptTemplate.read(), defaultText);
    Settings::receiptTemplate.write(QStringLiteral("{name} paid {amount}"));
    QCOMPARE(Settings::receiptTemplate.read(), QStringLiteral("{name} paid {amount}"));
}

void TestSettings::textShownFallsBackWhenBlank()
{
    QCOMPARE(Settings::gymName.read(), QStringLiteral("My Gym")); // seeded
    Settings::gymName.write(QStringLiteral("  "));
    // Unlike the template, read() returns the two blanks as they are; only shown() puts the
    // default in their place.
    QCOMPARE(Settings::gymName.read(), QStringLiteral("  "));
    QCOMPARE(Settings::gymName.shown(), QStringLiteral("My Gym"));
    Settings::gymName.write(QStringLiteral("شیر جم 💪"));
    QCOMPARE(Settings::gymName.shown(), QStringLiteral("شیر جم 💪"));
}

void TestSettings::markersAreKeyedByMember()
{
    Settings::notifiedExpiry.write(12, QStringLiteral("2025-03-05"));
    QCOMPARE(Settings::get(QStringLiteral("notified_expiry_12")), QStringLiteral("2025-03-05"));
    QCOMPARE(Settings::notifiedExpiry.read(12), QStringLiteral("2025-03-05"));
    // Same member, other kind of marker: the prefix is part of the key, so this one is still
    // absent and not empty.
    QCOMPARE(Settings::notifiedMotivation.read(12), std::nullopt);
}

void TestSettings::valuesReadsOnlyTheNamedKeys()
{
    Settings::gymName.write(QStringLiteral("Iron Den"));
    Settings::gymPhone.write(QString());
    Settings::notifiedExpiry.write(12, QStringLiteral("2025-03-05"));
    // A key with SQL in it is a value like any other.
    Settings::set(QStringLiteral("odd' OR 1=1 --"), QStringLiteral("x"));

    // One name here was never stored. It must be left out of the map, not returned with an empty
    // value.
    const QMap<QString, QString> read =
        Settings::values({Settings::gymName.name(), Settings::gymPhone.name(), QStringLiteral("never_stored"),
                          QStringLiteral("odd' OR 1=1 --")});
    // A null and an empty QString compare equal, so the phone entry proves that the key is
    // present, not which of the two it holds. The expiry marker written above must not appear.
    const QMap<QString, QString> expected{{QStringLiteral("gym_name"), QStringLiteral("Iron Den")},
                                          {QStringLiteral("gym_phone"), QString()},
                                          {QStringLiteral("odd' OR 1=1 --"), QStringLiteral("x")}};
    QCOMPARE(read, expected);
    // An empty list of names means no values, not the whole store.
    QVERIFY(Settings::values({}).isEmpty());
    // The whole store still has the markers for those who need them.
    QCOMPARE(Settings::all().value(QStringLiteral("notified_expiry_12")), QStringLiteral("2025-03-05"));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
