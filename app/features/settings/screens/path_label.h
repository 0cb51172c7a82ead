#pragma once

#include <QLabel>

// A folder path in one monospaced line, cut with an ellipsis in the middle
// when too long, so the folder's own name stays in view; the whole path is
// its tooltip.
class PathLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PathLabel)

public:
    explicit PathLabel(QWidget *parent = nullptr);

    void setPath(const QString &path);
    QString path() const { return m_path; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    QString m_path;
};
