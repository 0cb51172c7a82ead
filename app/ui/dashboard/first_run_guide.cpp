/*
 * Reads from the settings how far a new gym has come with its setup and shows it as a card of step
 * rows. FirstRunSteps::read() takes a snapshot, and setSteps() turns such a snapshot into the text
 * of the rows. The step number ties the parts together: it picks the flag in done(), the text in
 * stepText() and the button in m_steps, and it goes out with stepChosen(). The card writes no
 * setting itself. Clicks leave it as signals, and the rows keep their marks until setSteps() is
 * called again.
 */
#include "dashboard/first_run_guide.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "database/settings.h"
#include "kit/app_theme.h"

FirstRunSteps FirstRunSteps::read()
{
    FirstRunSteps steps;
    // The default name does not count: the owner has not named the gym yet.
    const QString name = Settings::gymName.stored().value_or(QString()).trimmed();
    // Compared after trimming, so a name of spaces alone counts as not named. A gym with nothing
    // stored yields an empty string and ends the same way.
    steps.gymNamed = !name.isEmpty() && name != QString::fromLatin1(Settings::gymName.fallback);
    steps.packagesChecked = Settings::setupPackagesChecked.read();
    // The switch alone is not enough: automatic backups turned on with a blank folder leave the
    // step open.
    steps.backupChosen = Settings::autoBackupEnabled.read() && !Settings::autoBackupPath.read().trimmed().isEmpty();
    steps.dismissed = Settings::setupGuideDismissed.read();
    steps.started = Settings::setupGuideStarted.read();
    return steps;
}

// A number outside the enum is simply not done. A new step needs a case here and in stepText(),
// and also a higher kCount and a term in allDone().
bool FirstRunSteps::done(int step) const
{
    switch (step) {
    case NameGym:
        return gymNamed;
    case CheckPackages:
        return packagesChecked;
    case ChooseBackup:
        return backupChosen;
    default:
        return false;
    }
}

QString FirstRunGuide::stepText(int step)
{
    switch (step) {
    case FirstRunSteps::NameGym:
        return tr("Name your gym");
    case FirstRunSteps::CheckPackages:
        return tr("Check your packages");
    case FirstRunSteps::ChooseBackup:
        return tr("Choose a backup folder (automatic backups, daily)");
    default:
        return {};
    }
}

FirstRunGuide::FirstRunGuide(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("firstRunGuide"));
    setProperty("card", true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(AppMetrics::kSpaceL, AppMetrics::kSpaceM, AppMetrics::kSpaceL, AppMetrics::kSpaceM);
    column->setSpacing(AppMetrics::kSpaceXs);

    auto *top = new QHBoxLayout;
    auto *title = new QLabel(tr("Get started"), this);
    AppTheme::applyTextStyle(title, TextStyle::TitleMedium);
    top->addWidget(title, 1);
    m_dismiss = new QPushButton(tr("Dismiss"), this);
    m_dismiss->setObjectName(QStringLiteral("firstRunDismiss"));
    m_dismiss->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyleProperty(m_dismiss, "variant", QStringLiteral("text"));
    AppTheme::setStyleProperty(m_dismiss, "buttonSize", QStringLiteral("small"));
    connect(m_dismiss, &QPushButton::clicked, this, &FirstRunGuide::dismissRequested);
    top->addWidget(m_dismiss);
    column->addLayout(top);

    for (int step = 0; step < FirstRunSteps::kCount; ++step) {
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("firstRunStep%1").arg(step));
        button->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyleProperty(button, "variant", QStringLiteral("row"));
        // The step is captured by value, because the loop variable is gone by the time a row is
        // clicked.
        connect(button, &QPushButton::clicked, this, [this, step] { emit stepChosen(step); });
        column->addWidget(button);
        m_steps.at(static_cast<std::size_t>(step)) = button;
    }
    m_import = new QPushButton(tr("Have a register in Excel or CSV? Import Members…"), this);
    m_import->setObjectName(QStringLiteral("firstRunImport"));
    m_import->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyleProperty(m_import, "variant", QStringLiteral("text"));
    AppTheme::setStyleProperty(m_import, "buttonSize", QStringLiteral("small"));
    connect(m_import, &QPushButton::clicked, this, &FirstRunGuide::importRequested);
    column->addWidget(m_import, 0, Qt::AlignLeft);
    // Dismiss after the steps in the Tab order.
    setTabOrder(m_steps.back(), m_import);
    setTabOrder(m_import, m_dismiss);
    // All flags false, so the rows read as still to do until the first real snapshot. It must
    // follow the loop above, since setSteps() writes to the buttons in m_steps.
    setSteps({});
}

void FirstRunGuide::setSteps(const FirstRunSteps &steps)
{
    for (int step = 0; step < FirstRunSteps::kCount; ++step) {
        const bool done = steps.done(step);
        QPushButton *button = stepButton(step);
        button->setText((done ? QStringLiteral("\u2705  ") : QStringLiteral("\u25CB  ")) + stepText(step));
        // Says the state in words for screen readers, which may not read the mark in the text
        // usefully.
        button->setAccessibleDescription(done ? tr("Done") : tr("To do"));
    }
}
