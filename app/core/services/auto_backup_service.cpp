#include "core/services/auto_backup_service.h"
