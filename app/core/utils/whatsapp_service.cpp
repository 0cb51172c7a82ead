#include "core/utils/whatsapp_service.h"
