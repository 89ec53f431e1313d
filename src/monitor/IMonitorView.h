#pragma once

#include <string>

namespace quorvant {

// The parts of the main window the engine reports to besides the meters: the meter toolbar,
// the titles, the tab pages and the weather window. Every call is a notification; none may
// call back into the engine.
class IMonitorView {
public:
    virtual ~IMonitorView() = default;
    virtual void ShowWeighting(int weighting) = 0;
    virtual void SetElapsedText(const std::string& text) = 0;
    // Start pressed and choices locked while logging; the opposite otherwise.
    virtual void SetLoggingState(bool logging) = 0;
    // Alternates the start button between its two images while a scheduled start waits.
    virtual void ToggleStartFlash() = 0;
    virtual void UpdateTitles(const std::string& logFileName) = 0;
    virtual void RefreshLogInformation() = 0;
    virtual void RefreshTabView() = 0;
    virtual void OfferStartTemperature(double celsius) = 0;
    virtual bool WeatherWindowOpen() const = 0;
    virtual void ShowWeather(double temperature, double humidity, double windSpeed,
                             double windDirection) = 0;
    virtual void OpenDeviceSetup() = 0;
    // What the engine waits for from the device (opening it, its weighting before a log starts);
    // empty once nothing is awaited. The device's values shown meanwhile are not current.
    virtual void ShowDeviceWait(const std::string& /*what*/) {}
};

}  // namespace quorvant
