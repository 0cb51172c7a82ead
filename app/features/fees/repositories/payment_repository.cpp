#include "features/fees/repositories/payment_repository.h"
