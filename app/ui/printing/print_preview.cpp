/*
 * Extends Qt's print preview dialog with a choice of layouts and a PDF export. The current choice
 * supplies the paper, the painted pages and the suggested file name. Switching it sets the
 * printer's page layout and then refreshes the preview, which asks for the pages again through
 * paintRequested. The PDF is written from the same printable, without going through the preview's
 * printer.
 */
#include "printing/print_preview.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QToolBar>

#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "kit/message_bar.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"

PrintPreview::PrintPreview(const QString &title, QList<Choice> choices, QWidget *parent)
    : QPrintPreviewDialog(parent)
    , m_choices(std::move(choices))
{
    // At least one choice is required: applyPaper() asks for the current one before the
    // constructor ends.
    Q_ASSERT(!m_choices.isEmpty());
    setObjectName(QStringLiteral("printPreview"));
    setWindowTitle(title);
    // The dialog deletes itself when closed, so a caller must not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    m_preview = findChild<QPrintPreviewWidget *>();
    // Qt's zoom box is sized for the plain style; the theme's padding would cut its "100%".
    if (auto *toolBar = findChild<QToolBar *>()) {
        for (QComboBox *zoom : toolBar->findChildren<QComboBox *>()) {
            zoom->setMinimumContentsLength(7);
            zoom->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        }
    }

    // Above Qt's own tool bar, which is too long to take more at a small size.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("printChoiceBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(AppMetrics::kSpaceM, AppMetrics::kSpaceS, AppMetrics::kSpaceM, AppMetrics::kSpaceS);
    row->setSpacing(AppMetrics::kSpaceS);
    if (m_choices.size() > 1) {
        auto *label = new QLabel(tr("Layout"), bar);
        m_layoutBox = new QComboBox(bar);
        m_layoutBox->setObjectName(QStringLiteral("printLayoutBox"));
        m_layoutBox->setAccessibleName(tr("Layout"));
        m_layoutBox->setToolTip(tr("The paper to print on"));
        label->setBuddy(m_layoutBox);
        for (const Choice &choice : std::as_const(m_choices))
            m_layoutBox->addItem(choice.label);
        // Connected only after the items are in: the first addItem moves the box's index from -1
        // to 0, which would call the slot in the middle of construction.
        connect(m_layoutBox, &QComboBox::currentIndexChanged, this, &PrintPreview::setCurrentChoice);
        row->addWidget(label);
        row->addWidget(m_layoutBox);
    }
    row->addStretch(1);
    m_saveAsPdf =
        new QPushButton(AppIcons::icon(QStringLiteral("download"), AppColors::onAccent()), tr("Save as PDF"), bar);
    m_saveAsPdf->setObjectName(QStringLiteral("saveAsPdfButton"));
    m_saveAsPdf->setToolTip(tr("Save this layout as a PDF file"));
    connect(m_saveAsPdf, &QPushButton::clicked, this, &PrintPreview::saveAsPdf);
    row->addWidget(m_saveAsPdf);
    if (auto *column = qobject_cast<QBoxLayout *>(layout()))
        column->insertWidget(0, bar);
    else if (auto *toolBar = findChild<QToolBar *>())
        toolBar->addWidget(bar);

    // The choice is looked up at each request, not captured, so this one connection serves the
    // preview and the real print after any switch of layout.
    connect(this, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter *printer) { PrintOutput::print(*choice().printable, *printer); });
    applyPaper();
}

void PrintPreview::setCurrentChoice(int index)
{
    // Besides refusing bad indexes, such as a combo box's -1 for no selection, this ends the echo:
    // setCurrentIndex() below signals back into this slot, which finds the index already current.
    // That is why m_current is set first.
    if (index < 0 || index >= m_choices.size() || index == m_current)
        return;
    m_current = index;
    if (m_layoutBox != nullptr && m_layoutBox->currentIndex() != index)
        m_layoutBox->setCurrentIndex(index);
    // The paper has to change before the refresh, or the new layout would be painted on the
    // previous page size.
    applyPaper();
    if (m_preview != nullptr)
        m_preview->updatePreview();
}

void PrintPreview::applyPaper()
{
    // Full page mode puts the painter's origin at the paper's corner instead of inside the
    // margins.
    printer()->setFullPage(true);
    printer()->setPageLayout(choice().printable->pageLayout());
}

void PrintPreview::saveAsPdf()
{
    // Without a path nothing is written and no message appears.
    std::optional<QString> path = PlatformServices::fileDialogs().saveFile(tr("Save as PDF"), choice().fileName);
    if (!path)
        return;
    // Compares only what follows the last dot, ignoring case: "card.PDF" stays as it is, while
    // "card.a5" becomes "card.a5.pdf".
    if (QFileInfo(*path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        path = *path + QStringLiteral(".pdf");
    QString error;
    if (PrintOutput::writePdf(*choice().printable, *path, &error))
        MessageBar::showSuccess(this, tr("✅ Saved %1").arg(QFileInfo(*path).fileName()));
    else
        MessageBar::showError(this, tr("The PDF was not saved. %1").arg(error));
}
