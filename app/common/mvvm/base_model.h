#pragma once

// Empty base of every screen's model.
class BaseModel {
public:
    virtual ~BaseModel() = default;
};
