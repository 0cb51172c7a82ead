#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The settings store and every key of it, with its type and the default its
// readers apply. Screens and services name settings only through these. Every
// read and write throws DatabaseError like the database.
namespace Settings {

// The store itself: text keys to text values; a missing key reads as absent.
std::optional<QString> get(const QString &key);
// Insert or replace; a null text is stored as the empty text.
void set(const QString &key, const QString &value);
QMap<QString, QString> all();
// Only the named keys, those stored; a screen reads its few settings without
// the thousands of alert markers beside them.
QMap<QString, QString> values(const QStringList &keys);

// A text; absent reads as the fallback.
struct Text
{
    const char *key;
    const char *fallback;

    QString name() const { return QString::fromLatin1(key); }
    std::optional<QString> stored() const;
    QString read() const;
    // What a screen shows: the fallback also for an empty or blank value.
    QString shown() const;
    void write(const QString &value) const;
};

// A whole number as decimal text; absent or unreadable reads as the fallback.
struct Number
{
    const char *key;
    int fallback;

    QString name() const { return QString::fromLatin1(key); }
    std::optional<QString> stored() const;
    int read() const;
    void write(int value) const;

    // The number in text, or the fallback when it is not a whole number
    // (blanks around it allowed; an overflow is not a whole number).
    int parse(const std::optional<QString> &text) const;
};

// "1" is on; absent or anything else is off.
struct Flag
{
    const char *key;

    QString name() const { return QString::fromLatin1(key); }
    bool read() const;
    void write(bool on) const;
};

// A message template: the stored text when it holds more than blanks,
// else the default text new databases start with.
struct Template
{
    const char *key;

    QString name() const { return QString::fromLatin1(key); }
    std::optional<QString> stored() const;
    QString read() const;
    QString defaultText() const;
    void write(const QString &text) const;
};

// One marker per member: the key is the prefix and the member's id, the
// value the local date of the last alert as "yyyy-MM-dd".
struct Marker
{
    const char *prefix;

    QString key(qint64 memberId) const;
    std::optional<QString> read(qint64 memberId) const;
    void write(qint64 memberId, const QString &date) const;
};

// Gym profile.
inline constexpr Text gymName{"gym_name", "My Gym"};
inline constexpr Text gymAddress{"gym_address", ""};
inline constexpr Text gymPhone{"gym_phone", ""};
inline constexpr Text ownerWhatsapp{"owner_whatsapp", ""};

// Message templates.
inline constexpr Template welcomeTemplate{"welcome_message_template"};
inline constexpr Template feeReminderTemplate{"fee_reminder_template"};
inline constexpr Template receiptTemplate{"receipt_template"};
inline constexpr Template expiryWarningTemplate{"expiry_warning_template"};
inline constexpr Template motivationTemplate{"inactive_motivation_template"};

// Status rules.
inline constexpr Number deactivateThresholdDays{"deactivate_threshold_days", 20};
inline constexpr Number motivationReminderIntervalDays{"motivation_reminder_interval_days", 3};

// Automatic backup.
inline constexpr Flag autoBackupEnabled{"auto_backup_enabled"};
inline constexpr Text autoBackupPath{"auto_backup_path", ""};
inline constexpr Number autoBackupIntervalHours{"auto_backup_interval_hours", 3};
// ISO-8601 local time of the last good copy; absent until the first.
inline constexpr Text autoBackupLastRun{"auto_backup_last_run", ""};
// The newest copy that passed its check; absent until the first.
inline constexpr Text autoBackupLastGoodCopy{"auto_backup_last_good_copy", ""};
// ISO-8601 local time of a copy that failed its check since the last good
// one: the database needs attention. Empty once a good copy is made.
inline constexpr Text autoBackupDamagedAt{"auto_backup_damaged_at", ""};

// The dashboard's first-run guide: shown once a new gym opens it (started),
// until its three steps are done or it is dismissed. The packages step is
// done once its screen was opened from the guide.
inline constexpr Flag setupGuideStarted{"setup_guide_started"};
inline constexpr Flag setupPackagesChecked{"setup_packages_checked"};
inline constexpr Flag setupGuideDismissed{"setup_guide_dismissed"};

// Alert markers of the status sweep.
inline constexpr Marker notifiedExpiry{"notified_expiry_"};
inline constexpr Marker notifiedDeactivate{"notified_deactivate_"};
inline constexpr Marker notifiedMotivation{"notified_motivation_"};

} // namespace Settings
