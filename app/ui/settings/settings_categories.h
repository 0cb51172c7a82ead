#pragma once

#include <QColor>
#include <QString>

class SettingsPage;
class QWidget;

// The hub's seven categories, in order: their texts in the two layouts,
// icon and accent colour, and the page each opens.
namespace SettingsCategories {

inline constexpr int kCount = 7;
enum Index { GymProfile, Templates, GracePeriods, Financial, Backup, ImportMembers, Activity };

struct Category
{
    QString wideTitle;
    QString wideSubtitle;
    QString narrowTitle;
    QString narrowSubtitle;
    QString icon;
    QColor color;
};

Category at(int index);
// The page of the category, embedded in the hub or standing alone.
SettingsPage *createPage(int index, bool embedded, QWidget *parent = nullptr);
// Whether the hub reloads its overview when the page, opened alone, closes
// (the templates show in no badge).
bool reloadsHubOnReturn(int index);

} // namespace SettingsCategories
