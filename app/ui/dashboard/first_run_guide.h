#pragma once

#include <QFrame>

#include <array>

class QLabel;
class QPushButton;

// Where a new gym stands with its first setup: name, packages, backup folder.
struct FirstRunSteps
{
    enum Step { NameGym, CheckPackages, ChooseBackup };
    static constexpr int kCount = 3;

    bool gymNamed = false;
    bool packagesChecked = false;
    bool backupChosen = false;
    bool dismissed = false;
    bool started = false;

    // From the settings; throws DatabaseError.
    static FirstRunSteps read();
    bool done(int step) const;
    bool allDone() const { return gymNamed && packagesChecked && backupChosen; }
    // A gym without members yet starts the guide; once started it stays
    // until every step is done or it is dismissed.
    bool shows(int memberCount) const { return !dismissed && !allDone() && (started || memberCount == 0); }
};

// The dashboard's card of the three first-run steps, each a row that opens
// its page, ticked once done, "Dismiss" and, for a gym that already keeps a
// register elsewhere, a link to import its members (no step: it is optional).
class FirstRunGuide final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FirstRunGuide)

public:
    explicit FirstRunGuide(QWidget *parent = nullptr);

    void setSteps(const FirstRunSteps &steps);
    QPushButton *stepButton(int step) const { return m_steps.at(static_cast<std::size_t>(step)); }
    QPushButton *dismissButton() const { return m_dismiss; }
    QPushButton *importButton() const { return m_import; }

    static QString stepText(int step);

signals:
    void stepChosen(int step);
    void dismissRequested();
    void importRequested();

private:
    std::array<QPushButton *, FirstRunSteps::kCount> m_steps{};
    QPushButton *m_dismiss = nullptr;
    QPushButton *m_import = nullptr;
};
