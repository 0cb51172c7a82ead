#include "core/services/export_service.h"
