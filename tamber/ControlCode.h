#pragma once

// How control leaves a statement.
enum class ControlCode : int {
    Normal = 0,
    LeaveSelect = 1,
    LeaveLoop = 2,
    LeaveFunction = 5,
};
