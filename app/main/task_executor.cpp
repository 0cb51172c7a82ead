#include "main/task_executor.h"
