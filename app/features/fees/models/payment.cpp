#include "features/fees/models/payment.h"
