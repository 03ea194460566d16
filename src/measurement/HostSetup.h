#pragma once
// The setup part of a result's record as the driver host knows it: the
// driver's name and its channels' names. Window thread.
#include <string>

#include "asio/AsioHost.h"
#include "measurement/MeasurementRecord.h"

// Excitation is the excitation type's caption.
TMeasurementSetup HostMeasurementSetup(const TASIOHost& Host, const std::string& Excitation);

// A driver channel's name, which need not end in a zero byte.
std::string ChannelName(const ASIOChannelInfo& Channel);
