/*
 * Maps a category index to its display data and to a newly created page. at() and createPage()
 * switch over the same indices and both handle Backup as the default case, so they must be kept in
 * step: a new category needs an enum value, a case in each switch and a higher kCount. The hub
 * walks the indices from 0 to kCount - 1, so the enum, not the order of the cases, decides the
 * order on screen.
 */
#include "settings/settings_categories.h"

#include "expenses/expense_manager_screen.h"
#include "kit/app_theme.h"
#include "settings/activity_log_page.h"
#include "settings/backup_restore_settings_screen.h"
#include "settings/gym_profile_settings_screen.h"
#include "settings/import_members_page.h"
#include "settings/retention_settings_screen.h"
#include "settings/whatsapp_templates_settings_screen.h"

namespace SettingsCategories {

Category at(int index)
{
    switch (index) {
    case GymProfile:
        // The values fill Category by position: wide title and subtitle, narrow title and
        // subtitle, icon, colour. The first five are all strings, so the compiler does not notice
        // two that are swapped.
        return {
            QStringLiteral("Gym Profile & Info"), QStringLiteral("Name, address, contact, WhatsApp"),
            QStringLiteral("Gym Profile & Info"), QStringLiteral("Gym name, address, contact, and WhatsApp options"),
            QStringLiteral("storefront"),         AppColors::secondary()};
    case Templates:
        return {QStringLiteral("WhatsApp Templates"),
                QStringLiteral("Welcome, reminders, receipt messages"),
                QStringLiteral("WhatsApp Message Templates"),
                QStringLiteral("Configure automated Welcome, Reminders, and Receipt templates"),
                QStringLiteral("quickreply"),
                AppColors::accent()};
    case GracePeriods:
        return {QStringLiteral("Grace Periods"),
                QStringLiteral("Deactivation rules & retention"),
                QStringLiteral("Grace Periods & Member Retention"),
                QStringLiteral("Dynamic deactivation rules and billing filters"),
                QStringLiteral("hourglass_empty"),
                AppColors::amber()};
    case Financial:
        return {QStringLiteral("Financial Dashboard"),
                QStringLiteral("Expenses, LTV, profit/loss"),
                QStringLiteral("Expenses & Financial LTV"),
                QStringLiteral("Lifetime Earnings, expenses, and Net Profit/Loss statements"),
                QStringLiteral("account_balance_wallet"),
                AppColors::purple()};
    case ImportMembers:
        return {QStringLiteral("Import Members…"),
                QStringLiteral("Bring in a register from Excel or CSV"),
                QStringLiteral("Import Members…"),
                QStringLiteral("Bring in an existing register from an Excel workbook or a CSV file"),
                QStringLiteral("upload"),
                AppColors::orange()};
    case Activity:
        return {QStringLiteral("Activity Log"),
                QStringLiteral("Every change, who paid, voids"),
                QStringLiteral("Activity Log"),
                QStringLiteral("Every change made in the program, with search, dates and export"),
                QStringLiteral("history"),
                AppColors::secondary()};
    // Backup, index 4, has no case of its own and lands here, as does a number outside the enum. A
    // category added without a case would show up as a second backup entry.
    default:
        return {QStringLiteral("Backup & Restore"),
                QStringLiteral("Database backup, CSV, restore"),
                QStringLiteral("Backup & Restore Database"),
                QStringLiteral("Save a backup, export CSV bundles, or import/restore backups"),
                QStringLiteral("backup"),
                AppColors::cyan()};
    }
}

// Each call creates a new page. Without a parent, the page has to be taken over by the caller.
SettingsPage *createPage(int index, bool embedded, QWidget *parent)
{
    switch (index) {
    case GymProfile:
        return new GymProfileSettingsScreen(embedded, parent);
    case Templates:
        return new WhatsAppTemplatesSettingsScreen(embedded, parent);
    case GracePeriods:
        return new RetentionSettingsScreen(embedded, parent);
    case Financial:
        return new ExpenseManagerScreen(embedded, parent);
    case ImportMembers:
        return new ImportMembersPage(embedded, parent);
    case Activity:
        return new ActivityLogPage(embedded, parent);
    default:
        return new BackupRestoreSettingsScreen(embedded, parent);
    }
}

// The wide layout does not ask this: there each embedded page reloads the hub through its saved
// signal. An index other than Templates gives true, so a new category refreshes the hub unless it
// is excluded here.
bool reloadsHubOnReturn(int index)
{
    return index != Templates;
}

} // namespace SettingsCategories
