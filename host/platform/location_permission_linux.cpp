#include "location_permission.h"

#ifndef __APPLE__
namespace {
// Reading the Wi-Fi name needs no permission here: no request is ever made.
class NoLocationPermission : public LocationPermission {
public:
    bool servicesEnabled() const override { return false; }
    Status status() const override { return Status::authorizedAlways; }
    void requestAlways() override {}
    void requestWhenInUse() override {}
};
}  // namespace

std::shared_ptr<LocationPermission> createLocationPermission() { return std::make_shared<NoLocationPermission>(); }
#endif
