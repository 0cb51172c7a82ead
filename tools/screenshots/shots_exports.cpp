// The reports screen's export card on its own: idle, exporting with
// progress, and a failed export with its red message bar.

#include "export/export_job.h"
#include "kit/app_theme.h"
#include "kit/message_bar.h"
#include "reports/export_card.h"
#include "shot_support.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// As wide as the card stands on the screen: the wide layout's left column,
// or the narrow layout's whole width.
int cardWidth(const Size &size)
{
    return size.width > AppTheme::kWideBreakpoint ? 380 : size.width - 2 * AppMetrics::kSpaceL;
}

void shootExportCard(ShotContext &context)
{
    QWidget window;
    window.setObjectName(QStringLiteral("exportCardShot"));
    window.setStyleSheet(
        QStringLiteral("QWidget#exportCardShot { background: %1; }").arg(AppColors::css(AppColors::background())));
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL, 96);
    column->setSpacing(AppMetrics::kSpaceM);
    auto *heading = new QLabel(QStringLiteral("Data & Export"), &window);
    AppTheme::applyTextStyle(heading, TextStyle::TitleLarge);
    column->addWidget(heading);
    auto *card = new ExportCard(&window);
    column->addWidget(card);
    column->addStretch(1);
    const Size size{cardWidth(context.size) + 2 * AppMetrics::kSpaceL, 420};
    window.resize(size.width, size.height);
    window.show();
    settle();
    context.shooter.save(window, QStringLiteral("exports_idle"), context.size);

    // Exporting: the job's signals as a large attendance export sends them.
    auto *job = card->findChild<ExportJob *>();
    emit job->started(ExportKind::Attendance, ExportFormat::Xlsx);
    emit job->progress(412'000, 1'000'000);
    settle();
    card->setFormat(ExportFormat::Xlsx);
    context.shooter.save(window, QStringLiteral("exports_running"), context.size);
    emit job->cancelled();
    MessageBar::forWindow(&window)->clear();

    // Failed: a real export into a "temporary folder" that is a file.
    const QByteArray savedTmp = qgetenv("TMPDIR");
    QTemporaryFile notAFolder;
    if (!notAFolder.open())
        return;
    qputenv("TMPDIR", QFile::encodeName(notAFolder.fileName()));
    card->setFormat(ExportFormat::Csv);
    card->findChild<QPushButton *>(QStringLiteral("exportMembers"))->click();
    settle([&] { return !card->isExporting(); });
    settle();
    qputenv("TMPDIR", savedTmp);
    context.shooter.save(window, QStringLiteral("exports_failed"), context.size);
    if (MessageBar *bar = MessageBar::forWindow(&window))
        bar->clear();
}

const ShotRegistration exportCard{QStringLiteral("exports"), shootExportCard};

} // namespace
