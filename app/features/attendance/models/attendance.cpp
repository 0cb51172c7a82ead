#include "features/attendance/models/attendance.h"
