#include "main/module_entry.h"
