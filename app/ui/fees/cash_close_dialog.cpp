/*
 * Shows one day's takings by payment method and saves them as a PDF slip. The arrows, the date
 * button and the constructor all go through setDay, which limits the day to today and hands over
 * to load. load reads the day's CashClose into m_close, rebuilds the grid and the net line from
 * it, and keeps the same texts in m_rows for rowTexts. saveSlip prints from m_close without
 * reading the day again.
 */
#include "fees/cash_close_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "database/settings.h"
#include "fees/cash_close_slip.h"
#include "kit/app_theme.h"
#include "kit/date_picker.h"
#include "kit/message_bar.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "utils/clock.h"
#include "utils/formatters.h"
#include "utils/guard.h"

namespace {

// Ends in a space because the error's own text is appended to it, here and in the save message
// below.
const QString kLoadError = QStringLiteral("Could not read the cash close: ");
const QString kSaveError = QStringLiteral("Could not save the slip: ");

// The first day the picker offers: far enough back for any gym's records.
const QDate kFirstDay(2000, 1, 1);

// Builds one label of the table as a child of parent; the caller puts it into the grid. When color
// is left out it is an invalid QColor, and the label gets no style sheet of its own.
QLabel *cell(const QString &text, QWidget *parent, bool bold, Qt::Alignment alignment, const QColor &color = {})
{
    auto *label = new QLabel(text, parent);
    // Left to itself a QLabel guesses the format, so a method label that looks like HTML would be
    // rendered as markup.
    label->setTextFormat(Qt::PlainText);
    AppTheme::applyTextStyle(label, bold ? TextStyle::TitleMedium : TextStyle::BodyMedium);
    label->setAlignment(alignment | Qt::AlignVCenter);
    if (color.isValid())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return label;
}

} // namespace

// Builds the day row, the table, the net line and the buttons, and sets the day at the very end:
// load writes to m_dayButton, m_next, m_grid, m_error and m_net, which are still null before that.
CashCloseDialog::CashCloseDialog(QWidget *anyWidgetInWindow)
    : DialogFrame(anyWidgetInWindow, QStringLiteral("Daily Cash Close"))
{
    setObjectName(QStringLiteral("cashCloseDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setTitleIcon(QStringLiteral("payments"), AppColors::accent());
    setCloseButtonVisible(true);
    setMaxDialogWidth(620);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppMetrics::kSpaceM);

    auto *dayRow = new QHBoxLayout;
    dayRow->setSpacing(AppMetrics::kSpaceS);
    m_previous = new QPushButton(QStringLiteral("‹ Previous day"), body);
    m_previous->setObjectName(QStringLiteral("previousDay"));
    m_previous->setProperty("variant", QStringLiteral("text"));
    m_dayButton = new QPushButton(body);
    m_dayButton->setObjectName(QStringLiteral("dayButton"));
    m_dayButton->setProperty("variant", QStringLiteral("outlined"));
    m_dayButton->setToolTip(QStringLiteral("Choose the day"));
    m_next = new QPushButton(QStringLiteral("Next day ›"), body);
    m_next->setObjectName(QStringLiteral("nextDay"));
    m_next->setProperty("variant", QStringLiteral("text"));
    dayRow->addWidget(m_previous);
    dayRow->addStretch(1);
    dayRow->addWidget(m_dayButton);
    dayRow->addStretch(1);
    dayRow->addWidget(m_next);
    column->addLayout(dayRow);
    // The lambdas capture this, so both arrows step from m_day as it is at the click, not as it
    // was when they were connected.
    connect(m_previous, &QPushButton::clicked, this, [this] { setDay(m_day.addDays(-1)); });
    connect(m_next, &QPushButton::clicked, this, [this] { setDay(m_day.addDays(1)); });
    // No value comes back when no day was picked; then the day stays and nothing is read again.
    connect(m_dayButton, &QPushButton::clicked, this, [this] {
        if (const std::optional<QDate> picked =
                pickDate(this, m_day, kFirstDay, Clock::today(), QStringLiteral("Cash close of")))
            setDay(*picked);
    });

    // Lives as long as the dialog; load empties and refills its grid, replacing the labels but not
    // this widget.
    m_table = new QWidget(body);
    m_table->setObjectName(QStringLiteral("cashCloseTable"));
    m_grid = new QGridLayout(m_table);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(AppMetrics::kSpaceL);
    m_grid->setVerticalSpacing(AppMetrics::kSpaceS);
    column->addWidget(m_table);

    m_net = new QLabel(body);
    m_net->setObjectName(QStringLiteral("cashCloseNet"));
    m_net->setTextFormat(Qt::PlainText);
    m_net->setAlignment(Qt::AlignRight);
    AppTheme::applyTextStyle(m_net, TextStyle::TitleLarge);
    column->addWidget(m_net);
    m_error = new QLabel(body);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::error().name()));
    m_error->hide();
    column->addWidget(m_error);
    setContent(body);

    QPushButton *roll = addButton(QStringLiteral("Save 80 mm Slip…"), QStringLiteral("outlined"));
    roll->setObjectName(QStringLiteral("saveRollSlip"));
    // The argument is saveSlip's roll: true for the 80 mm slip here, false for A5 below.
    connect(roll, &QPushButton::clicked, this, [this] { saveSlip(true); });
    QPushButton *a5 = addButton(QStringLiteral("Save A5 Slip…"), QStringLiteral("outlined"));
    a5->setObjectName(QStringLiteral("saveA5Slip"));
    connect(a5, &QPushButton::clicked, this, [this] { saveSlip(false); });
    addAcceptButton(QStringLiteral("Done"));

    setDay(Clock::today());
}

// Clamps before storing, so m_day is never after today. If today is the 10th, asking for the 11th
// shows the 10th. The day is read again even when it has not changed.
void CashCloseDialog::setDay(const QDate &day)
{
    m_day = std::min(day, Clock::today());
    load();
}

QStringList CashCloseDialog::rowTexts(int line) const
{
    return m_rows.value(line);
}

// Reads m_day and redraws what depends on it. The read is guarded: a failure is reported in
// m_error, and a later success hides it again.
void CashCloseDialog::load()
{
    m_dayButton->setText(DateHelper::toDisplay(DateHelper::toIso(m_day)));
    // On today there is no later day to go to; one day earlier the button works again.
    m_next->setEnabled(m_day < Clock::today());
    const QString iso = DateHelper::toIso(m_day);
    const bool read = Guard::guarded(
        kLoadError, [&] { m_close = CashClose::forDay(iso); },
        [this](const QString &error) {
            m_error->setText(kLoadError + error);
            m_error->show();
        });
    if (!read)
        return;
    m_error->hide();

    // takeAt removes the item from the layout but frees neither it nor its label, so both are
    // deleted here. It returns null once the grid is empty, which ends the loop.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Cleared together with the grid, so that rowTexts and the labels keep describing the same
    // rows.
    m_rows.clear();
    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment right = Qt::AlignRight;
    const QStringList heads{QStringLiteral("Method"), QStringLiteral("Payments"), QStringLiteral("Received"),
                            QStringLiteral("Voids"), QStringLiteral("Net")};
    for (int i = 0; i < heads.size(); ++i)
        m_grid->addWidget(cell(heads.at(i), m_table, true, i == 0 ? left : right, AppColors::textMuted()), 0, i);
    // Row 0 holds the headings; addRow captures this counter by reference and moves it on after
    // each row.
    int gridRow = 1;
    // Column 3 is "Voids", shown in the error colour when the voided sum is below zero. The other
    // columns pass an invalid colour and look the same in each row.
    const auto addRow = [&](const QStringList &texts, bool bold, double voided) {
        for (int i = 0; i < texts.size(); ++i)
            m_grid->addWidget(cell(texts.at(i), m_table, bold, i == 0 ? left : right,
                                   i == 3 && voided < 0 ? AppColors::error() : QColor()),
                              gridRow, i);
        ++gridRow;
    };
    // The texts must follow the order of heads, as their index picks the column. With two voids
    // the fourth text is the voided sum followed by "(2)"; without voids it is a formatted zero.
    for (const CashCloseLine &line : m_close.lines) {
        const QStringList texts{
            line.label, QString::number(line.payments), CurrencyFormatter::format(line.received),
            line.voids > 0 ? QStringLiteral("%1 (%2)").arg(CurrencyFormatter::format(line.voided)).arg(line.voids)
                           : CurrencyFormatter::format(0),
            CurrencyFormatter::format(line.net())};
        m_rows.append(texts);
        addRow(texts, false, line.voided);
    }
    // Taken from the sums of m_close, not added up from the formatted texts above.
    const QStringList total{
        QStringLiteral("Total"), QString::number(m_close.payments()), CurrencyFormatter::format(m_close.received()),
        m_close.voids() > 0
            ? QStringLiteral("%1 (%2)").arg(CurrencyFormatter::format(m_close.voided())).arg(m_close.voids())
            : CurrencyFormatter::format(0),
        CurrencyFormatter::format(m_close.net())};
    m_rows.append(total);
    addRow(total, true, m_close.voided());
    m_net->setText(QStringLiteral("Net takings: ") + CurrencyFormatter::format(m_close.net()));
}

// Runs wholly inside the guard, so an error thrown by writePdf or by reading the gym's name ends
// in the same red bar.
void CashCloseDialog::saveSlip(bool roll)
{
    Guard::guarded(
        kSaveError,
        [&] {
            // The suffix gives the two sizes of one day different suggested names, so that saving
            // both does not propose overwriting the first.
            const QString suggested = QStringLiteral("cash_close_%1%2.pdf")
                                          .arg(DateHelper::toIso(m_day), roll ? QStringLiteral("_80mm") : QString());
            const std::optional<QString> path =
                PlatformServices::fileDialogs().saveFile(QStringLiteral("Save Cash Close Slip"), suggested);
            // No path means no file was chosen: that is no error, so it ends without any message.
            if (!path)
                return;
            // The printing time is taken now, at the save, and not when the figures were read.
            CashCloseSlip::writePdf(*path, m_close, roll ? CashCloseSlip::Size::Roll80mm : CashCloseSlip::Size::A5,
                                    Settings::gymName.read(),
                                    DateHelper::toDisplay(DateHelper::nowIso()) + QLatin1Char(' ') +
                                        DateHelper::currentTime());
            MessageBar::showSuccess(this, QStringLiteral("Slip saved as ") + TextFormat::isolate(*path));
        },
        [this](const QString &error) { MessageBar::showError(this, kSaveError + error); });
}
