#pragma once

#include <QList>
#include <QWidget>

#include "members/member.h"

class QLabel;
class TileListView;
class TodayCheckinsModel;

// "Today's Check-ins" with the number present, then one tile per member in
// roll-number order, or a box saying nobody has come in yet. The list is as
// tall as its tiles; the page around it scrolls.
class TodayCheckins final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TodayCheckins)

public:
    explicit TodayCheckins(QWidget *parent = nullptr);

    void setMembers(const QList<Member> &members);

    QLabel *countLabel() const { return m_count; }
    TileListView *list() const { return m_list; }
    TodayCheckinsModel *model() const { return m_model; }
    QWidget *emptyBox() const { return m_empty; }

private:
    QLabel *m_count = nullptr;
    TileListView *m_list = nullptr;
    TodayCheckinsModel *m_model = nullptr;
    QWidget *m_empty = nullptr;
};
