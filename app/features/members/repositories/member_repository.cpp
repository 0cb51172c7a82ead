#include "features/members/repositories/member_repository.h"
