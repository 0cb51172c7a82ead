#include "features/attendance/repositories/attendance_repository.h"
