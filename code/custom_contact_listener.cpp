#include "code/custom_contact_listener.h"

void custom_contact_listener::BeginContact(b2Contact*) {}

void custom_contact_listener::EndContact(b2Contact*) {}
