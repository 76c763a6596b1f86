/*
 * Reads settings as text, treating a missing settings service like an empty value, and trims
 * server addresses.
 */
#include "promo/PromoSettings.h"

#include <iostream>

#include "engine/app/Services.h"
#include "engine/app/Settings.h"

std::string PromoSettings::get(const std::string& key, const std::string& owner) {
    engine::Settings* settings = engine::Services::get().settings;
    std::string value = settings ? settings->get(key) : std::string();
    if (value.empty()) std::cerr << owner << ": the setting " << key << " is not set\n";
    return value;
}

std::string PromoSettings::server(const std::string& key, const std::string& owner) {
    // Text made of slashes alone ends up empty without the message that get() gives.
    std::string address = get(key, owner);
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address;
}
