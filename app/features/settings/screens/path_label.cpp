/*
 * Shows a path cut to the label's width, cutting again on each resize from the full path kept in
 * m_path.
 */
#include "features/settings/screens/path_label.h"

#include "core/theme/app_theme.h"

PathLabel::PathLabel(QWidget *parent)
    : QLabel(parent)
{
    setFont(AppTheme::current().monospaceFont(TextStyle::BodySmall));
    // Ignoring the width hint stops the cut text from deciding the width it is cut to.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
}

void PathLabel::setPath(const QString &path)
{
    m_path = path;
    setToolTip(path);
    refresh();
}

QSize PathLabel::minimumSizeHint() const
{
    return QSize(40, QLabel::minimumSizeHint().height());
}

void PathLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    refresh();
}

void PathLabel::refresh()
{
    setText(fontMetrics().elidedText(m_path, Qt::ElideMiddle, std::max(0, contentsRect().width())));
}
