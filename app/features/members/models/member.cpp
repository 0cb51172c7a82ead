#include "features/members/models/member.h"
