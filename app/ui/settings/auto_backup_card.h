#pragma once

#include <QFrame>

class ElidedLabel;
class QComboBox;
class QLabel;
class QPushButton;
class Spinner;
class ToggleSwitch;

// The automatic backup's card: the switch and, while it is on, the folder
// with "Browse", the frequency, the last run and "Run Now" (only with a
// folder). It shows what it is given and reports the user's choices; the
// page does the work.
class AutoBackupCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AutoBackupCard)

public:
    struct State
    {
        bool enabled = false;
        QString folder;
        int intervalHours = 3;
        QString lastRunText = QStringLiteral("Never");
    };

    explicit AutoBackupCard(QWidget *parent = nullptr);

    // While loading only a spinner shows.
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    void setState(const State &state);

    ToggleSwitch *toggle() const { return m_toggle; }
    QWidget *details() const { return m_details; }
    ElidedLabel *folderLabel() const { return m_folder; }
    QPushButton *browseButton() const { return m_browse; }
    QComboBox *frequencyBox() const { return m_frequency; }
    QLabel *lastRunLabel() const { return m_lastRun; }
    QPushButton *runNowButton() const { return m_runNow; }

    // The five choices, in hours.
    static QList<int> intervalChoices();
    // "Every 1 Hour", "Every 3 Hours", …; other stored numbers get the same form.
    static QString intervalLabel(int hours);

signals:
    void toggled(bool on);
    void browseRequested();
    void intervalChosen(int hours);
    void runNowRequested();

private:
    QWidget *buildDetails();
    void fillFrequency(int hours);

    Spinner *m_spinner = nullptr;
    QWidget *m_loaded = nullptr;
    ToggleSwitch *m_toggle = nullptr;
    QWidget *m_details = nullptr;
    ElidedLabel *m_folder = nullptr;
    QPushButton *m_browse = nullptr;
    QComboBox *m_frequency = nullptr;
    QLabel *m_lastRun = nullptr;
    QPushButton *m_runNow = nullptr;
    bool m_loading = true;
};
