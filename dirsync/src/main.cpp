/*
 * Hands the command line to VelLDAPMain and returns its exit code.
 */
#include "dirsync/ldap_service.h"

int main(int argc, char** argv) {
    return dirsync::VelLDAPMain(argc, argv);
}
