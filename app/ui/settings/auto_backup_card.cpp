/*
 * Builds the automatic backup's card in two layers, a spinner and the loaded content, of which
 * setLoading() shows one at a time. The content holds the switch and a details block that
 * setState() shows only while the backup is on. Data comes in through setState(), and the user's
 * actions leave as signals: the card stores no setting, so after a signal its owner calls
 * setState() again to show the result or to put the former value back. The card starts in its
 * loading state and setState() does not end that, so the owner calls setLoading(false) as well.
 */
#include "settings/auto_backup_card.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "kit/elided_label.h"
#include "kit/progress.h"
#include "kit/toggle_switch.h"
#include "settings/icon_tile.h"

namespace {

QLabel *sectionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTheme::applyTextStyle(label, TextStyle::LabelSmall);
    return label;
}

} // namespace

// The order counts: buildDetails() parents its widgets to m_loaded, and setLoading() at the end
// touches both m_spinner and m_loaded, so both must exist by then.
AutoBackupCard::AutoBackupCard(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("autoBackupCard"));
    setProperty("card", true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL);

    m_spinner = new Spinner(28, this);
    column->addWidget(m_spinner, 0, Qt::AlignCenter);

    m_loaded = new QWidget(this);
    auto *content = new QVBoxLayout(m_loaded);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(AppMetrics::kSpaceM);
    auto *top = new QHBoxLayout;
    top->setSpacing(AppMetrics::kSpaceM);
    top->addWidget(new IconTile(QStringLiteral("loop"), AppColors::secondary(), 40, m_loaded));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *heading = new QLabel(QStringLiteral("Periodic Auto-Backup"), m_loaded);
    AppTheme::applyTextStyle(heading, TextStyle::TitleLarge);
    texts->addWidget(heading);
    auto *line = new QLabel(QStringLiteral("Automatically copy the SQLite database to a custom folder"), m_loaded);
    line->setWordWrap(true);
    AppTheme::applyTextStyle(line, TextStyle::BodySmall);
    texts->addWidget(line);
    top->addLayout(texts, 1);
    m_toggle = new ToggleSwitch(m_loaded);
    m_toggle->setObjectName(QStringLiteral("autoBackupSwitch"));
    m_toggle->setAccessibleName(QStringLiteral("Periodic Auto-Backup"));
    m_toggle->setToolTip(QStringLiteral("Turn the periodic auto-backup on or off"));
    top->addWidget(m_toggle, 0, Qt::AlignVCenter);
    content->addLayout(top);
    // The new position is only reported, not kept: if the owner can't save it, its next setState()
    // turns the switch back.
    connect(m_toggle, &ToggleSwitch::clicked, this, &AutoBackupCard::toggled);

    m_details = buildDetails();
    content->addWidget(m_details);
    column->addWidget(m_loaded);
    setLoading(true);
}

// Everything here hangs under one widget, so hiding m_details takes the folder, frequency and
// last-run rows away in a single step.
QWidget *AutoBackupCard::buildDetails()
{
    auto *details = new QWidget(m_loaded);
    auto *column = new QVBoxLayout(details);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppMetrics::kSpaceS);
    auto *divider = new QFrame(details);
    divider->setProperty("divider", true);
    column->addWidget(divider);
    column->addSpacing(AppMetrics::kSpaceXs);

    column->addWidget(sectionLabel(QStringLiteral("BACKUP DESTINATION FOLDER"), details));
    auto *folderRow = new QHBoxLayout;
    folderRow->setSpacing(AppMetrics::kSpaceS);
    auto *box = new QFrame(details);
    box->setProperty("fieldBox", true);
    box->setMinimumHeight(AppMetrics::kInputHeight - 6);
    auto *boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    auto *folderIcon = new QLabel(box);
    folderIcon->setPixmap(AppIcons::pixmap(QStringLiteral("folder"), AppColors::textMuted(), 18,
                                           AppIcons::Style::Outlined, devicePixelRatioF()));
    boxLayout->addWidget(folderIcon);
    m_folder = new ElidedLabel({}, box);
    m_folder->setFont(AppTheme::current().monospaceFont(TextStyle::BodySmall));
    m_folder->setObjectName(QStringLiteral("backupFolder"));
    boxLayout->addWidget(m_folder, 1);
    folderRow->addWidget(box, 1);
    m_browse = new QPushButton(QStringLiteral("Browse"), details);
    m_browse->setObjectName(QStringLiteral("browseFolder"));
    m_browse->setIcon(AppIcons::icon(QStringLiteral("folder_open"), AppColors::accent()));
    m_browse->setToolTip(QStringLiteral("Choose the folder that receives the automatic backups"));
    m_browse->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyleProperty(m_browse, "variant", QStringLiteral("outlined"));
    AppTheme::setStyleProperty(m_browse, "buttonSize", QStringLiteral("medium"));
    folderRow->addWidget(m_browse);
    column->addLayout(folderRow);
    connect(m_browse, &QPushButton::clicked, this, &AutoBackupCard::browseRequested);

    column->addSpacing(AppMetrics::kSpaceXs);
    auto *frequencyLabel = sectionLabel(QStringLiteral("BACKUP FREQUENCY"), details);
    column->addWidget(frequencyLabel);
    m_frequency = new QComboBox(details);
    m_frequency->setObjectName(QStringLiteral("backupFrequency"));
    m_frequency->setAccessibleName(QStringLiteral("Backup frequency"));
    frequencyLabel->setBuddy(m_frequency);
    column->addWidget(m_frequency);
    // activated fires only for a choice made by the user, so filling the list from code is not
    // taken for a new choice. The hours come from the item's data, not from its index, because
    // fillFrequency() may insert a sixth entry that shifts the later ones.
    connect(m_frequency, &QComboBox::activated, this,
            [this](int index) { emit intervalChosen(m_frequency->itemData(index).toInt()); });

    column->addSpacing(AppMetrics::kSpaceXs);
    auto *lastRow = new QHBoxLayout;
    auto *lastColumn = new QVBoxLayout;
    lastColumn->setSpacing(2);
    lastColumn->addWidget(sectionLabel(QStringLiteral("LAST AUTO-BACKUP RUN"), details));
    m_lastRun = new QLabel(details);
    m_lastRun->setObjectName(QStringLiteral("lastRun"));
    AppTheme::applyTextStyle(m_lastRun, TextStyle::TitleMedium);
    lastColumn->addWidget(m_lastRun);
    lastRow->addLayout(lastColumn, 1);
    m_runNow = new QPushButton(QStringLiteral("Run Now"), details);
    m_runNow->setObjectName(QStringLiteral("runNow"));
    m_runNow->setIcon(AppIcons::icon(QStringLiteral("play_arrow"), AppColors::accent(), AppIcons::Style::Filled));
    m_runNow->setToolTip(QStringLiteral("Copy the database into the folder now"));
    m_runNow->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyleProperty(m_runNow, "variant", QStringLiteral("text"));
    AppTheme::setStyleProperty(m_runNow, "buttonSize", QStringLiteral("medium"));
    lastRow->addWidget(m_runNow, 0, Qt::AlignVCenter);
    column->addLayout(lastRow);
    connect(m_runNow, &QPushButton::clicked, this, &AutoBackupCard::runNowRequested);
    return details;
}

// In ascending order: fillFrequency() sorts only when it adds a number, and otherwise lists these
// as they stand.
QList<int> AutoBackupCard::intervalChoices()
{
    return {1, 3, 6, 12, 24};
}

QString AutoBackupCard::intervalLabel(int hours)
{
    return hours == 1 ? QStringLiteral("Every 1 Hour") : QStringLiteral("Every %1 Hours").arg(hours);
}

// Rebuilds the whole list, so an unusual number added for an earlier state is gone once a usual
// one is set: after 5 and then 6, only the five choices remain.
void AutoBackupCard::fillFrequency(int hours)
{
    // clear(), addItem() and setCurrentIndex() can send currentIndexChanged to whoever listens on
    // frequencyBox(); blocked, they stay silent until this function returns.
    const QSignalBlocker quiet(m_frequency);
    m_frequency->clear();
    QList<int> choices = intervalChoices();
    // A number this page never writes (set by hand or an older version)
    // still shows as what it is, in its place among the five.
    if (!choices.contains(hours)) {
        // With hours = 5 the sorted list becomes 1, 3, 5, 6, 12, 24.
        choices.append(hours);
        std::sort(choices.begin(), choices.end());
    }
    for (const int choice : choices)
        m_frequency->addItem(intervalLabel(choice), choice);
    // hours is in the list by now, from the start or added above, so findData() has a match; the 5
    // of the example gives index 2.
    m_frequency->setCurrentIndex(m_frequency->findData(hours));
}

void AutoBackupCard::setLoading(bool loading)
{
    m_loading = loading;
    m_spinner->setVisible(loading);
    m_loaded->setVisible(!loading);
}

void AutoBackupCard::setState(const State &state)
{
    m_toggle->setChecked(state.enabled);
    // Switched off, the details are hidden but still filled below, so they are current when they
    // show again.
    m_details->setVisible(state.enabled);
    const bool hasFolder = !state.folder.isEmpty();
    m_folder->setFullText(hasFolder ? state.folder : QStringLiteral("No directory selected"));
    // Done after setFullText(), so that no former folder's path is left as a tool tip beside the
    // placeholder.
    if (!hasFolder)
        m_folder->setToolTip({});
    AppTheme::setStyleProperty(m_folder, "tone", hasFolder ? QString() : QStringLiteral("hint"));
    fillFrequency(state.intervalHours);
    m_lastRun->setText(state.lastRunText);
    // The button sits inside m_details, so with the backup off it stays unseen even when a folder
    // is set.
    m_runNow->setVisible(hasFolder);
}
