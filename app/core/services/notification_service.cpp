#include "core/services/notification_service.h"
