#include "dirsync/ldap_service.h"
