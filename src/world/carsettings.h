#ifndef CARSETTINGS_H
#define CARSETTINGS_H

// The truck's tuning, edited on the settings screen and read by the race.
// Sixteen floats; every field but wheelRadius has a slider.
struct CarSettings
{
    float chassisMass = 900.0f;
    float enginePower = 2000.0f;
    float brakePower = 200.0f;
    float wheelRadius = 0.5f;
    float frictionFront = 1000.0f;
    float frictionRear = 1000.0f;
    float suspensionStiffnessRear = 20.0f;
    float suspensionDampingRear = 2.3f;
    float suspensionCompressionRear = 4.4f;
    float suspensionStiffnessFront = 20.0f;
    float suspensionDampingFront = 2.3f;
    float suspensionCompressionFront = 4.4f;
    float rollInfluence = 0.2f;
    float suspensionRestLengthFront = 0.4f;
    float suspensionRestLengthRear = 0.4f;
    float massPosition = 1.0f;
};

#endif
