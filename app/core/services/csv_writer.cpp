#include "core/services/csv_writer.h"
