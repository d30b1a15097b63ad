#include "../location_permission.h"

#import <CoreLocation/CoreLocation.h>

// Wraps CLLocationManager; the window asks for "always" at set-up and for
// "when in use" when the status is still undetermined.
namespace {
class MacLocationPermission : public LocationPermission {
public:
    MacLocationPermission() { _manager = [[CLLocationManager alloc] init]; }
    bool servicesEnabled() const override { return [CLLocationManager locationServicesEnabled]; }
    Status status() const override {
        switch (_manager.authorizationStatus) {
            case kCLAuthorizationStatusNotDetermined: return Status::notDetermined;
            case kCLAuthorizationStatusRestricted: return Status::restricted;
            case kCLAuthorizationStatusDenied: return Status::denied;
            case kCLAuthorizationStatusAuthorizedAlways: return Status::authorizedAlways;
            default: return Status::authorizedWhenInUse;
        }
    }
    void requestAlways() override { [_manager requestAlwaysAuthorization]; }
    void requestWhenInUse() override { [_manager requestWhenInUseAuthorization]; }

private:
    CLLocationManager* _manager;
};
}  // namespace

std::shared_ptr<LocationPermission> createLocationPermission() { return std::make_shared<MacLocationPermission>(); }
