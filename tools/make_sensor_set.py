#!/usr/bin/env python3
"""Writes the sensor-definition set shipped with Noverascope.

Output (relative to the repository root):
  data/install/uvf54/uvf.txt, uvf_ex.txt       calibration records (ASCII)
  data/install/uvf54/sensors.txt, sensors_ex.txt sensor records (UTF-16 LE, BOM)
  data/install/uvf54/AutoID.txt                sensors sharing one auto-id
  data/install/uvf54/AUTOIDLOAD.txt             id-resistor voltage table
  data/install/groups.txt                      group names

Calibration record number N serves sensor code N (its position in the list
is N - 1), so uvf.txt / uvf_ex.txt hold a record at every number up to the
highest code in use; unused numbers get calibration type 0 (not in use).

Run from anywhere: python3 tools/make_sensor_set.py
"""
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT_SET = os.path.join(ROOT, "data", "install", "uvf54")
OUT_GROUPS = os.path.join(ROOT, "data", "install", "groups.txt")
VERSION = (54, 1, 0, 0)
UVF_SPLIT = 700          # codes from here on go to uvf_ex.txt
MAX_CODE = 1038          # highest code in use (the last wireless code)

# --- calibrations ---------------------------------------------------------------
# A calibration is a dict with type, a (7 coefficients), lin_low, lin_high,
# offset, slope. Volts run 0 .. 5 on 12-bit channels, counts 0 .. 65535 on
# 16-bit channels.

def cal(ctype=1, a=None, lin_low=0.0, lin_high=0.0, offset=0.0, slope=0.0):
    a = list(a or []) + [0.0] * (7 - len(a or []))
    return dict(type=ctype, a=a, lin_low=lin_low, lin_high=lin_high, offset=offset, slope=slope)

def lin(vmin, vmax):
    """Linear over 0 .. 5 V onto [vmin, vmax]."""
    slope = (vmax - vmin) / 5.0
    return cal(1, [vmin, slope], -1.0, 6.0, vmin, slope)

def lin_down(vmin, vmax):
    """Linear, falling: vmax at 0 V, vmin at 5 V."""
    slope = (vmin - vmax) / 5.0
    return cal(1, [vmax, slope], -1.0, 6.0, vmax, slope)

def poly(coeffs):
    """Polynomial over the whole volt range (the linear interval is empty)."""
    return cal(1, coeffs, 0.0, 0.0, 0.0, 0.0)

def raw16(vmin, vmax):
    """16-bit counts 0 .. 65535 onto [vmin, vmax]: (count - offset) x slope."""
    slope = (vmax - vmin) / 65535.0
    return cal(1, [vmin, (vmax - vmin) / 5.0], 0.0, 0.0, -vmin / slope, slope)

def dual(vmin, vmax):
    """12-bit through the polynomial, 16-bit through offset and slope."""
    c = raw16(vmin, vmax)
    return c

def exp_count(vmin, vmax):
    """exp(slope x count + offset) over 16-bit counts."""
    slope = (math.log(vmax) - math.log(vmin)) / 65535.0
    return cal(1, [], 0.0, 0.0, math.log(vmin), slope)

def log3(a0, a1, a2=0.0):
    return cal(3, [a0, a1, a2])

def identity():
    """Plain volts (codes the program converts by their own rule)."""
    return lin(0.0, 5.0)

NONE = cal(0)

# --- the sensors ------------------------------------------------------------------
# (code, name, unit, decimals, min, max, calibration, zeroable)
S = []
def add(code, name, unit, dec, vmin, vmax, calib=None, zero=0):
    S.append(dict(code=code, name=name, unit=unit, dec=dec, min=vmin, max=vmax,
                  cal=calib if calib is not None else lin(vmin, vmax), zero=zero))

# Everyday school sensors.
add(3, "Temperature (-20 to 110\u00b0C)", "\u00b0C", 1, -20, 110, poly([-20, 24, 0.4]))
add(4, "Temperature (-4 to 230\u00b0F)", "\u00b0F", 1, -4, 230, poly([-4, 43.2, 0.72]))
add(5, "Light (0 to 1000 lux)", "lux", 0, 0, 1000)
add(6, "Light (0 to 10000 lux)", "lux", 0, 0, 10000)
add(7, "Light (0 to 100000 lux)", "lux", 0, 0, 100000)
add(8, "Voltage (\u00b16V)", "V", 2, -6, 6, zero=1)
add(9, "Voltage (0 to 20V)", "V", 2, 0, 20, zero=1)
add(10, "Current (\u00b10.5A)", "A", 3, -0.5, 0.5, zero=1)
# Code 11 stays free: the device sends no samples for a channel with it.
add(109, "Current (\u00b15A)", "A", 2, -5, 5, zero=1)
add(12, "Gas Pressure (0 to 400 kPa)", "kPa", 1, 0, 400, zero=1)
add(13, "Barometer (80 to 110 kPa)", "kPa", 2, 80, 110)
add(14, "pH (0 to 14)", "pH", 2, 0, 14, lin_down(0, 14))
add(15, "Sound Level (40 to 110 dB)", "dB", 1, 40, 110, log3(88.0, 13.5))
add(16, "Heart Rate Monitor (Ear Clip)", "V", 2, 0, 5)
add(17, "Force (\u00b110N)", "N", 2, -10, 10, zero=1)
add(18, "Force (\u00b150N)", "N", 1, -50, 50, zero=1)
add(19, "Distance (Infrared, 10 to 80 cm)", "cm", 1, 10, 80)
add(20, "Magnetic Field (\u00b110 mT)", "mT", 2, -10, 10, zero=1)
add(21, "Magnetic Field (\u00b10.2 mT)", "mT", 3, -0.2, 0.2, zero=1)
add(22, "Relative Humidity (0 to 100%RH)", "%RH", 1, 0, 100)
add(23, "Conductivity (0 to 20000 \u00b5S/cm)", "\u00b5S/cm", 0, 0, 20000)
add(24, "Conductivity (0 to 2000 \u00b5S/cm)", "\u00b5S/cm", 0, 0, 2000)
add(25, "Oxygen Gas (0 to 27%)", "%", 1, 0, 27)
add(26, "Dissolved Oxygen (0 to 15 mg/L)", "mg/L", 2, 0, 15)
add(27, "Carbon Dioxide (0 to 10000 ppm)", "ppm", 0, 0, 10000)
add(28, "Heart Rate (Chest Belt, 0 to 250 bpm)", "bpm", 0, 0, 250)
add(29, "Acceleration (\u00b150 m/s\u00b2)", "m/s\u00b2", 1, -50, 50, zero=1)
add(30, "Temperature (Thermocouple, -200 to 1200\u00b0C)", "\u00b0C", 0, -200, 1200)
add(31, "UV Light (UVA, 0 to 20 W/m\u00b2)", "W/m\u00b2", 2, 0, 20)
add(32, "Spirometer (\u00b110 L/s)", "L/s", 2, -10, 10, zero=1)
add(33, "Blood Pressure (0 to 300 mmHg)", "mmHg", 0, 0, 300)
add(34, "Salinity (0 to 50 ppt)", "ppt", 1, 0, 50)
add(35, "Turbidity (0 to 200 NTU)", "NTU", 1, 0, 200)
add(36, "Colorimeter (0 to 100 %T)", "%T", 1, 0, 100)
add(37, "Nitrate (0 to 100 mg/L)", "mg/L", 1, 0, 100)
add(38, "Voltage (\u00b11V)", "V", 3, -1, 1, zero=1)
add(39, "Current (\u00b1100mA)", "mA", 1, -100, 100, zero=1)
add(40, "Radiation (0 to 1000 CPM)", "CPM", 0, 0, 1000)
add(41, "Light (Lux Meter, 0 to 2000 lux)", "lux", 0, 0, 2000)
add(42, "Temperature (Infrared, -20 to 300\u00b0C)", "\u00b0C", 1, -20, 300)
add(43, "Charge (\u00b1100 nC)", "nC", 1, -100, 100, zero=1)
add(44, "Heart Rate (Hand Grip, 0 to 250 bpm)", "bpm", 0, 0, 250)
add(45, "Force (\u00b1100N)", "N", 1, -100, 100, zero=1)
add(46, "Distance (Motion, 0.2 to 2 m)", "m", 3, 0.2, 2)
add(47, "Pressure (Syringe, 0 to 200 kPa)", "kPa", 1, 0, 200, zero=1)
add(48, "Voltage (\u00b130V, Battery)", "V", 2, -30, 30, zero=1)
add(49, "Light (Intensity, 0 to 100%)", "%", 1, 0, 100)
add(50, "Electric Field (\u00b11000 V/m)", "V/m", 0, -1000, 1000, zero=1)

# Codes with their own capture defaults.
add(51, "Differential Voltage (\u00b110V)", "V", 2, -10, 10, zero=1)
add(52, "Current Probe (\u00b11A)", "A", 3, -1, 1, zero=1)
add(53, "Electrocardiogram (ECG)", "mV", 2, -5, 5)
add(54, "Temperature (Stainless Steel, -20 to 110\u00b0C)", "\u00b0C", 1, -20, 110)
add(55, "Microphone (Sound Wave)", "V", 3, -2.5, 2.5)
add(56, "Motion Detector (0.2 to 6 m)", "m", 3, 0.2, 6)
add(57, "pH (Gel Electrode)", "pH", 2, 0, 14, lin_down(0, 14))
add(58, "Force Plate (0 to 3500N)", "N", 0, 0, 3500, zero=1)
add(59, "Conductivity (0 to 200 \u00b5S/cm)", "\u00b5S/cm", 1, 0, 200)
add(60, "Light (0 to 600 lux)", "lux", 0, 0, 600)
add(61, "Voltage (\u00b110V)", "V", 2, -10, 10, zero=1)
add(62, "Current (\u00b11A)", "A", 3, -1, 1, zero=1)
add(63, "Light (0 to 6000 lux)", "lux", 0, 0, 6000)
add(64, "Light (0 to 150000 lux)", "lux", 0, 0, 150000)
add(65, "Motion Detector (0.15 to 4 m)", "m", 3, 0.15, 4)
add(66, "Voltage (\u00b130V)", "V", 2, -30, 30, zero=1)
add(67, "Current (\u00b110A)", "A", 2, -10, 10, zero=1)
add(68, "Spirometer (\u00b1600 L/min)", "L/min", 0, -600, 600, zero=1)
add(69, "Hand Dynamometer (0 to 600N)", "N", 0, 0, 600, zero=1)
add(70, "Pulse (Finger Clip)", "V", 2, 0, 5)
add(71, "Electromyogram (EMG)", "mV", 2, -5, 5)
add(72, "Oxygen Gas (0 to 100%)", "%", 1, 0, 100)
add(73, "Dissolved Oxygen (0 to 20 mg/L)", "mg/L", 2, 0, 20)
add(74, "Carbon Dioxide (0 to 100000 ppm)", "ppm", 0, 0, 100000)
add(75, "Relative Humidity (Probe, 0 to 100%RH)", "%RH", 1, 0, 100)
add(76, "Barometer (0 to 110 kPa)", "kPa", 1, 0, 110)
add(77, "Gas Pressure (0 to 250 kPa)", "kPa", 1, 0, 250, zero=1)
add(78, "Temperature (Surface, -20 to 110\u00b0C)", "\u00b0C", 1, -20, 110, poly([-20, 24, 0.4]))
add(79, "Turbidity (0 to 1000 NTU)", "NTU", 0, 0, 1000)
add(80, "Rotary Motion (Angle)", "\u00b0", 1, -3600, 3600, cal(1, [], 0, 0, 32768, 360.0 / 5760.0), zero=1)
add(81, "Rotary Motion (Distance)", "mm", 1, -1000, 1000,
    cal(1, [], 0, 0, 32768, math.pi * 54.73 / 5760.0), zero=1)
add(82, "Force (\u00b120N)", "N", 2, -20, 20, zero=1)
add(83, "Photogate", "V", 2, 0, 5, identity())
add(84, "Photogate (Digital Timer)", "V", 2, 0, 5, identity())
add(85, "Radiation Monitor (0 to 5000 CPM)", "CPM", 0, 0, 5000)
add(86, "Magnetic Field (\u00b16.4 mT)", "mT", 2, -6.4, 6.4, zero=1)
add(87, "Rotary Motion 2 (Angle)", "\u00b0", 1, -3600, 3600, cal(1, [], 0, 0, 32768, 360.0 / 5760.0), zero=1)
add(88, "Rotary Motion 2 (Distance)", "mm", 1, -1000, 1000,
    cal(1, [], 0, 0, 32768, math.pi * 54.73 / 5760.0), zero=1)
add(89, "Microphone (\u00b12.5V)", "V", 3, -2.5, 2.5)
add(90, "Voltage (\u00b120V)", "V", 2, -20, 20, zero=1)
add(91, "Current (\u00b12A)", "A", 3, -2, 2, zero=1)
add(92, "Acceleration (\u00b1100 m/s\u00b2)", "m/s\u00b2", 1, -100, 100, zero=1)
add(93, "Force (\u00b150N, Dual Range)", "N", 1, -50, 50, zero=1)
add(94, "Force (\u00b110N, Dual Range)", "N", 2, -10, 10, zero=1)
add(95, "Soil Moisture (0 to 100%)", "%", 1, 0, 100)
add(96, "UV Light (UVB, 0 to 1 W/m\u00b2)", "W/m\u00b2", 3, 0, 1)
add(97, "Heart Sound", "V", 3, -2.5, 2.5)
add(98, "Respiration Belt (0 to 10 kPa)", "kPa", 2, 0, 10, zero=1)
add(99, "Salinity (0 to 10 ppt)", "ppt", 2, 0, 10)
add(100, "Drop Counter", "ml", 2, 0, 50, identity())
add(101, "Force (Spring Balance, 0 to 10N)", "N", 2, 0, 10, zero=1)
add(102, "Temperature (Air, -40 to 50\u00b0C)", "\u00b0C", 1, -40, 50, poly([-40, 16.4, 0.32]))
add(103, "Light (Red, 0 to 100%)", "%", 1, 0, 100)
add(104, "Light (Green, 0 to 100%)", "%", 1, 0, 100)
add(105, "Light (Blue, 0 to 100%)", "%", 1, 0, 100)
add(106, "Voltage (\u00b1100mV)", "mV", 1, -100, 100, zero=1)
add(107, "Current (\u00b110mA)", "mA", 2, -10, 10, zero=1)
add(108, "Angle (Goniometer, 0 to 180\u00b0)", "\u00b0", 0, 0, 180)
add(165, "Temperature (0 to 100\u00b0C)", "\u00b0C", 1, 0, 100)
add(308, "Pressure (0 to 200 kPa)", "kPa", 1, 0, 200, zero=1)
add(323, "Relative Humidity (0 to 100%RH, Fast)", "%RH", 1, 0, 100)
add(326, "Sound Level (40 to 110 dB, Linear)", "dB", 1, 40, 110)
add(358, "Voltage (\u00b12.5V)", "V", 3, -2.5, 2.5, zero=1)
add(363, "Current (\u00b1250mA)", "mA", 1, -250, 250, zero=1)
add(402, "Voltage (0 to 5V)", "V", 3, 0, 5, zero=1)
add(403, "Voltage (\u00b120V, High Speed)", "V", 2, -20, 20, zero=1)
add(404, "Current (\u00b1200mA)", "mA", 1, -200, 200, zero=1)
add(405, "Current (\u00b12A, High Speed)", "A", 3, -2, 2, zero=1)
add(406, "Microphone (Frequency Analysis)", "V", 3, -2.5, 2.5)
add(407, "Electrocardiogram (ECG, 3 Leads)", "mV", 2, -5, 5)
add(408, "Force (\u00b15N)", "N", 3, -5, 5, zero=1)
add(409, "Tilt X (\u00b190\u00b0)", "\u00b0", 1, -90, 90, raw16(-90, 90), zero=1)
add(410, "Tilt Y (\u00b190\u00b0)", "\u00b0", 1, -90, 90, raw16(-90, 90), zero=1)
add(411, "Tilt Z (\u00b190\u00b0)", "\u00b0", 1, -90, 90, raw16(-90, 90), zero=1)
add(415, "Temperature (Probe, -40 to 125\u00b0C)", "\u00b0C", 1, -40, 125, dual(-40, 125))
add(571, "Water Level (0 to 1 m)", "m", 3, 0, 1)
add(572, "Microphone (Sound Level Meter)", "V", 3, 0, 5)
add(573, "Distance (Photogate Edges)", "m", 2, 0, 1.5, identity())
add(574, "Geiger Counter", "counts", 0, 0, 65535, raw16(0, 65535))
add(575, "Motion Detector (0.15 to 8 m)", "m", 3, 0.15, 8)
add(576, "Sound Level (dBA)", "dBA", 1, 40, 110, log3(88.0, 13.5))
add(593, "Heart Sound (Stethoscope Probe)", "V", 3, -2.5, 2.5)
add(594, "Colorimeter (Absorbance 0 to 3)", "Abs", 3, 0, 3)
add(595, "Pressure (High Resolution, 0 to 400 kPa)", "kPa", 2, 0, 400, raw16(0, 400), zero=1)
add(599, "Flow Rate (0 to 4 m/s)", "m/s", 2, 0, 4)
add(600, "Exercise Heart Rate (0 to 250 bpm)", "bpm", 0, 0, 250, raw16(0, 250))
add(601, "Breathing Rate (0 to 60 /min)", "/min", 0, 0, 60, raw16(0, 60))
add(602, "Load Cell (\u00b1100N)", "N", 1, -100, 100, raw16(-100, 100), zero=1)
add(603, "Load Cell (\u00b11000N)", "N", 0, -1000, 1000, raw16(-1000, 1000), zero=1)
add(604, "Pressure (0 to 700 kPa)", "kPa", 1, 0, 700, zero=1)
add(606, "Pulse Rate (Photogate)", "Hz", 2, 0, 100, identity())
add(607, "Heart Rate (Beats)", "bpm", 0, 0, 250, identity())
add(608, "Barometer (High Resolution, 80 to 110 kPa)", "kPa", 3, 80, 110, raw16(80, 110))
add(610, "3-Axis Acceleration X", "g", 2, -6, 6, identity(), zero=1)
add(611, "3-Axis Acceleration Y", "g", 2, -6, 6, identity(), zero=1)
add(612, "3-Axis Acceleration Z", "g", 2, -6, 6, identity(), zero=1)
add(618, "Light (Logarithmic, 1 to 100000 lux)", "lux", 0, 1, 100000, exp_count(1, 100000))
add(619, "Radiation Dose Rate (0.01 to 1000 \u00b5Sv/h)", "\u00b5Sv/h", 2, 0.01, 1000, exp_count(0.01, 1000))
add(620, "Conductivity (Logarithmic, 1 to 100000 \u00b5S/cm)", "\u00b5S/cm", 0, 1, 100000, exp_count(1, 100000))
add(621, "Vacuum Pressure (0.1 to 1000 Pa)", "Pa", 1, 0.1, 1000, exp_count(0.1, 1000))
add(622, "Force (High Resolution, \u00b150N)", "N", 2, -50, 50, raw16(-50, 50), zero=1)
add(623, "Voltage (High Resolution, \u00b110V)", "V", 3, -10, 10, raw16(-10, 10), zero=1)
add(624, "Temperature (Thermocouple, 0 to 1000\u00b0C)", "\u00b0C", 0, 0, 1000)
add(625, "Current (High Resolution, \u00b11A)", "A", 4, -1, 1, raw16(-1, 1), zero=1)
add(626, "Magnetic Field (High Resolution, \u00b10.2 mT)", "mT", 4, -0.2, 0.2, raw16(-0.2, 0.2), zero=1)
add(628, "pH (High Resolution)", "pH", 3, 0, 14, raw16(0, 14))
add(631, "Microphone (High Speed)", "V", 3, -2.5, 2.5)
add(632, "Voltage (\u00b1200mV)", "mV", 1, -200, 200, zero=1)
add(633, "Electrocardiogram (ECG, Wrist)", "mV", 2, -5, 5)
add(635, "Distance (Ultrasonic, 0.15 to 10 m)", "m", 3, 0.15, 10, raw16(0.15, 10))
add(636, "Pressure (Absolute, 0 to 700 kPa)", "kPa", 1, 0, 700, raw16(0, 700))
add(638, "Accelerometer (\u00b15g)", "g", 2, -5, 5, zero=1)
add(639, "Accelerometer (\u00b125g)", "g", 1, -25, 25, zero=1)
add(641, "Sound Wave (Microphone)", "V", 3, -2.5, 2.5)
add(648, "Force (Load Cell, 0 to 500N)", "N", 1, 0, 500, raw16(0, 500), zero=1)

# Weather and environment (group 2).
WEATHER = []
def add_w(*a, **k):
    add(*a, **k)
    WEATHER.append(S[-1]["code"])
add_w(577, "Temperature (Weather, -40 to 85\u00b0C)", "\u00b0C", 1, -40, 85)
add_w(579, "Barometric Pressure (80 to 110 kPa)", "kPa", 2, 80, 110)
add_w(580, "Light (Weather, 0 to 100000 lux)", "lux", 0, 0, 100000)
add_w(581, "Solar Radiation (0 to 1500 W/m\u00b2)", "W/m\u00b2", 0, 0, 1500, dual(0, 1500))
add_w(587, "Relative Humidity (Weather, 0 to 100%RH)", "%RH", 1, 0, 100)
add_w(592, "Weather Sensor", "V", 2, 0, 5, identity())
add_w(578, "Wind Speed (0 to 30 m/s)", "m/s", 1, 0, 30)
add_w(582, "Rain Gauge (0 to 100 mm)", "mm", 1, 0, 100)
add_w(583, "UV Index (0 to 15)", "UVI", 1, 0, 15)
add_w(584, "Wind Direction (0 to 360\u00b0)", "\u00b0", 0, 0, 360)
add_w(585, "Dew Point (-20 to 50\u00b0C)", "\u00b0C", 1, -20, 50)
add_w(586, "Soil Temperature (-20 to 60\u00b0C)", "\u00b0C", 1, -20, 60)

# Chemistry: ions and gases (group 3).
CHEM = []
def add_c(*a, **k):
    add(*a, **k)
    CHEM.append(S[-1]["code"])
add_c(588, "Ammonium Ion (0 to 1000 mg/L)", "mg/L", 1, 0, 1000)
add_c(589, "Nitrate Ion (0 to 1000 mg/L)", "mg/L", 1, 0, 1000)
add_c(590, "Calcium Ion (0 to 1000 mg/L)", "mg/L", 1, 0, 1000)
add_c(591, "Chloride Ion (0 to 1000 mg/L)", "mg/L", 1, 0, 1000)
add_c(609, "Carbon Dioxide (0 to 5000 ppm)", "ppm", 0, 0, 5000)
add_c(613, "Ozone (0 to 1 ppm)", "ppm", 3, 0, 1)
add_c(614, "Ethanol Vapour (0 to 3%)", "%", 2, 0, 3)
add_c(615, "Methane (0 to 10000 ppm)", "ppm", 0, 0, 10000)
add_c(616, "Carbon Monoxide (0 to 1000 ppm)", "ppm", 0, 0, 1000)
add_c(617, "Nitrogen Dioxide (0 to 20 ppm)", "ppm", 2, 0, 20)

# Channels the program makes itself (group 4).
DERIVED = []
def add_d(*a, **k):
    add(*a, **k)
    DERIVED.append(S[-1]["code"])
add_d(640, "Sound Sensor (Sound Card)", "V", 3, -2.5, 2.5, identity())
add_d(644, "Stethoscope", "V", 3, -2.5, 2.5, identity())
OWN_CODES = [650 + i for i in range(4)]
OWN_GROUP, OWN_FIRST_ID = 11, 2
for i in range(4):
    add_d(650 + i, "My Own Data %d" % (i + 1), "-", 2, 0, 5, identity())
add_d(654, "First Differentiation", "m/s", 3, -10, 10, identity())
add_d(655, "Second Differentiation", "m/s\u00b2", 3, -10, 10, identity())
add_d(656, "Regression Line", "V", 3, 0, 5, identity())
add_d(657, "Random Pulse", "V", 2, 0, 5, identity())
add_d(658, "Pulse Train", "V", 2, 0, 5, identity())
add_d(659, "Photogate Velocity", "m/s", 3, 0, 10, identity())
add_d(660, "Internal Temperature (-40 to 125\u00b0C)", "\u00b0C", 1, -40, 125, lin(-52.9712, 277.0288))
add_d(669, "Area", "V*s", 3, 0, 5, identity())
add_d(671, "Angular Velocity", "rad/s", 2, -120, 120, identity())
add_d(672, "Linear Velocity", "m/s", 2, -5, 5, identity())
add_d(684, "Photogate Velocity 2", "m/s", 3, 0, 10, identity())
add_d(994, "Frequency", "Hz", 2, 992, 1008, identity())

# The 3-axis magnitude channel: channel 4 of a 3-axis sensor reports it with id 681.
MAGNITUDE = dict(code=681, name="Magnitude", unit="V", dec=2, min=0, max=10, cal=identity(), zero=0)

# Built-in wireless sensors (group 12, the id is the code itself).
WIRELESS = [
    (1001, "Force", "N", 2, -100, 100), (1002, "Acceleration", "m/s\u00b2", 2, -160, 160),
    (1003, "Distance", "mm", 0, -3000, 3000), (1004, "Velocity", "m/s", 2, -3, 3),
    (1005, "Photogate1", "V", 2, 0, 5), (1006, "Photogate2", "V", 2, 0, 5),
    (1008, "Force 10N", "N", 2, -10, 10), (1009, "Force 50N", "N", 1, -50, 50),
    (1010, "Acceleration X", "m/s\u00b2", 1, -156.8, 156.8), (1011, "Acceleration Y", "m/s\u00b2", 1, -156.8, 156.8),
    (1012, "Acceleration Z", "m/s\u00b2", 1, -156.8, 156.8), (1013, "Gyroscope X", "\u00ba/s", 0, -2000, 2000),
    (1014, "Gyroscope Y", "\u00ba/s", 0, -2000, 2000), (1015, "Gyroscope Z", "\u00ba/s", 0, -2000, 2000),
    (1016, "Magnitude (Acceleration)", "m/s\u00b2", 1, 0, 156.8), (1017, "Magnitude (Gyroscope)", "\u00ba/s", 0, 0, 2000),
    (1022, "Temperature (-40 to 85\u00b0C)", "\u00b0C", 2, -40, 85),
    (1023, "Pressure (30 to 110kPa)", "kPa", 2, 30, 110),
    (1024, "Relative Humidity (0 to 100%RH)", "%RH", 2, 0, 100),
    (1033, "Magnetic Field X (\u00b11300 Gauss)", "Gauss", 0, -1300, 1300),
    (1034, "Magnetic Field X (\u00b150 Gauss)", "Gauss", 2, -50, 50),
    (1035, "Magnetic Field Y (\u00b11300 Gauss)", "Gauss", 0, -1300, 1300),
    (1036, "Magnetic Field Y (\u00b150 Gauss)", "Gauss", 2, -50, 50),
    (1037, "Magnetic Field Z (\u00b11300 Gauss)", "Gauss", 0, -1300, 1300),
    (1038, "Magnetic Field Z (\u00b150 Gauss)", "Gauss", 2, -50, 50),
]
WIRELESS_ZERO = {1001, 1002, 1008, 1009, 1010, 1011, 1012, 1033, 1034, 1035, 1036, 1037, 1038}

# Sensors that share one auto-id with the next ones: (first code, count).
SHARED_AUTO_ID = [(3, 2), (5, 3), (17, 2), (20, 2), (23, 2)]

# Group 1 ids the device itself gives a meaning: the 3-axis accelerometer
# reports ids 1-3, a digital photogate input turns id 64 into 84, and the
# voltage/current pair reports ids 161 and 162.
FIXED_IDS = {1: 610, 2: 611, 3: 612, 64: 83, 84: 84, 161: 61, 162: 62}

GROUP_NAMES = ["Group1(Noverascope)", "Group2(Weather)", "Group3(Chemistry)", "Group4(Analysis)"] + \
    ["Group%d" % g for g in range(5, 12)] + ["Group12(Wireless)"]

# --- assign groups and ids ---------------------------------------------------------

def serial_for(code):
    if code in (592, 640, 644, 573, 659, 684) or code in DERIVED:
        return {660: 3}.get(code, 99)
    if code == 577:
        return 18
    if code == 587:
        return 6
    fast = {51, 52, 53, 55, 56, 61, 62, 65, 66, 67, 68, 69, 70, 71, 80, 81, 82, 83, 84, 87, 88, 89, 90, 91,
            92, 93, 94, 97, 98, 100, 358, 363, 402, 403, 404, 405, 406, 407, 408, 409, 410, 411, 572, 575,
            593, 606, 607, 631, 632, 633, 635, 638, 639, 641}
    # Serials 2 and 5 draw every sample; the other serials draw one average
    # per capture block, which would flatten a fast sensor's waveform
    # (a 2.5 Hz sine at 1000 samples/s would turn into a triangle).
    return 2 if code in fast else 5

def build():
    by_code = {s["code"]: s for s in S}
    records = []  # (group, id, sensor)
    # Group 1: every wired sensor not in another group, ids contiguous from 1.
    g1_codes = [s["code"] for s in S if s["code"] not in WEATHER + CHEM + DERIVED
                and s["code"] not in FIXED_IDS.values()]
    n_ids = len(g1_codes) + len(FIXED_IDS)
    assert n_ids >= max(FIXED_IDS), "group 1 must reach id %d (has %d)" % (max(FIXED_IDS), n_ids)
    free = iter(g1_codes)
    for i in range(1, n_ids + 1):
        code = FIXED_IDS.get(i) or next(free)
        records.append((1, i, by_code[code]))
    heading = lambda title: dict(code=2, name="------ %s ------" % title, unit="-", dec=0, min=0, max=1,
                                 cal=NONE, zero=0)
    # Groups 2 and 3 open with a heading record (id 1) that the selection skips.
    for g, title, codes in ((2, "Weather", WEATHER), (3, "Chemistry", CHEM)):
        records.append((g, 1, heading(title)))
        for i, code in enumerate(codes):
            records.append((g, i + 2, by_code[code]))
    records.append((2, 681, MAGNITUDE))
    # The own channels' records are group 11 from id 2 on (plotting looks
    # for group 11 id 2 and takes the next records for the next own
    # channels); they keep their place in the list and the other group 4
    # records keep their ids.
    for i, code in enumerate(DERIVED):
        if code in OWN_CODES:
            records.append((OWN_GROUP, OWN_FIRST_ID + OWN_CODES.index(code), by_code[code]))
        else:
            records.append((4, i + 1, by_code[code]))
    for (code, name, unit, dec, vmin, vmax) in WIRELESS:
        records.append((12, code, dict(code=code, name=name, unit=unit, dec=dec, min=vmin, max=vmax,
                                       cal=identity(), zero=1 if code in WIRELESS_ZERO else 0)))
    # Shared auto-ids must stand on consecutive ids of one group.
    ids = {s["code"]: (g, i) for g, i, s in records}
    for first, count in SHARED_AUTO_ID:
        g, i = ids[first]
        for k in range(count):
            assert records_at(records, g, i + k)["code"] == first + k, (first, k)
    return records

def records_at(records, g, i):
    for rg, ri, s in records:
        if rg == g and ri == i:
            return s
    raise KeyError((g, i))

# --- writers -----------------------------------------------------------------------

def fmt(x):
    s = "%.9g" % x
    return s

def write_uvf(records):
    cals = {}
    for g, i, s in records:
        cals.setdefault(s["code"], s)
    cals[2] = dict(cal=NONE, zero=0, code=2)
    lines = {False: ["VR\t%d\t%d\t%d\t%d" % VERSION], True: []}
    for n in range(1, MAX_CODE + 1):
        s = cals.get(n)
        c = s["cal"] if s else NONE
        zero = s["zero"] if s else 0
        serial = serial_for(n) if s and c["type"] else 0
        vals = [0.0, 0.0, 0.0] + c["a"] + [c["lin_low"], c["lin_high"], c["offset"], c["slope"]]
        line = "SS %d %d 0 %d %d\t" % (n, zero, serial, c["type"]) + "".join(fmt(v) + "\t" for v in vals)
        lines[n >= UVF_SPLIT].append(line.rstrip("\t"))
    for ext, name in ((False, "uvf.txt"), (True, "uvf_ex.txt")):
        with open(os.path.join(OUT_SET, name), "w", encoding="ascii", newline="\r\n") as f:
            f.write("\n".join(lines[ext]) + "\n")

def write_sensors(records):
    main = ["VR\t%d\t%d\t%d\t%d" % VERSION]
    ext = ["VR\t%d\t%d\t%d\t%d" % VERSION]
    for g, i, s in records:
        assert len(s["unit"]) <= 9 and len(s["name"]) <= 59 and " " not in s["unit"], s
        line = "%d\t%d\t%d\t%s\t%d\t%s\t%s\t%s" % (g, i, s["code"], s["unit"], s["dec"], fmt(s["min"]),
                                                  fmt(s["max"]), s["name"])
        (main if g <= 3 else ext).append(line)
    for lines, name in ((main, "sensors.txt"), (ext, "sensors_ex.txt")):
        data = "\r\n".join(lines) + "\r\n"
        with open(os.path.join(OUT_SET, name), "wb") as f:
            f.write(b"\xff\xfe" + data.encode("utf-16-le"))

def auto_id_counts(records):
    counts = {}
    for g, i, s in records:
        if 1 <= g <= 30 and 0 <= i < 200:
            counts[(g, i)] = 1
    ids = {s["code"]: (g, i) for g, i, s in records}
    for first, count in SHARED_AUTO_ID:
        counts[ids[first]] = count
    return counts

def write_autoid(records):
    lines = ["VR %d %d %d %d" % VERSION]
    for (g, i), n in sorted(auto_id_counts(records).items()):
        lines.append("%d %d %d" % (g, i, n))
    with open(os.path.join(OUT_SET, "AutoID.txt"), "w", encoding="ascii", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")

def id_voltage_rows(records):
    """Up to 100 sensors identified by an id-resistor voltage: 30 mV wide
    windows 38 mV apart from 100 mV up (all below 4000 mV)."""
    followers = set()
    ids = {s["code"]: (g, i) for g, i, s in records}
    for first, count in SHARED_AUTO_ID:
        g, i = ids[first]
        followers.update((g, i + k) for k in range(1, count))
    rows = []
    for g, i, s in records:
        if g > 3 or i > 255 or s["code"] == 2 or (g, i) in followers:
            continue
        mid = 100 + 38 * len(rows)
        rows.append(((g << 8) | i, mid, mid - 15, mid + 15))
        if len(rows) == 100:
            break
    return rows

def write_autoidload(records):
    rows = id_voltage_rows(records)
    lines = ["VR %d " % VERSION[0], "//Id-resistor voltages of the sensors",
             "%d\t\t//Total Index" % len(rows), "//Packed ID\tNominal mV"]
    lines += ["%d\t%d" % (p, mid) for p, mid, lo, hi in rows]
    lines.append("//Low mV\tHigh mV")
    lines += ["%d\t%d" % (lo, hi) for p, mid, lo, hi in rows]
    with open(os.path.join(OUT_SET, "AUTOIDLOAD.txt"), "w", encoding="ascii", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")

def write_groups():
    lines = ["VR %d %d %d %d" % VERSION] + GROUP_NAMES
    with open(OUT_GROUPS, "w", encoding="ascii", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")

def main():
    os.makedirs(OUT_SET, exist_ok=True)
    records = build()
    write_uvf(records)
    write_sensors(records)
    write_autoid(records)
    write_autoidload(records)
    write_groups()
    print("%d sensor records, %d calibration records, %d id-voltage rows" %
          (len(records), MAX_CODE, len(id_voltage_rows(records))))

if __name__ == "__main__":
    main()
