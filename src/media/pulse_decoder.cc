#include "media/pulse_decoder.h"

#include <cmath>

namespace {

// The ROM wants 256 pilot pulses before it looks for the sync.
constexpr long MIN_PILOT = 256;
// Pilot pulses of a tape up to a third off the ROM's speed.
constexpr double PILOT_MIN = ROM_PILOT * 0.66, PILOT_MAX = ROM_PILOT * 1.5;

void StartPilot(PulseDecoder& d, double tstates, double at) {
  d.state = PulseDecoder::State::PILOT;
  d.haveHalf = false;
  if (tstates >= PILOT_MIN && tstates <= PILOT_MAX) {
    d.pilotPulses = 1;
    d.pilotMean = tstates;
    d.pilotStart = at;
  } else {
    d.pilotPulses = 0;
  }
}

void EndBlock(PulseDecoder& d) {
  if (!d.bytes.empty()) {
    BlockOrigin origin;
    origin.fromAudio = true;
    origin.place = d.placeBefore + (d.timed ? "at " + MinutesSeconds(d.pilotStart) : "") +
                   d.placeAfter;
    if (d.anyDoubtful) origin.doubtful = d.doubtful;
    AddRawBlock(*d.medium, d.bytes, origin);
    ++d.blocksFound;
  }
  d.bytes.clear();
  d.doubtful.clear();
  d.current = 0;
  d.bits = 0;
  d.currentDoubtful = d.anyDoubtful = false;
  d.pilotPulses = 0;
  d.state = PulseDecoder::State::PILOT;
  d.haveHalf = false;
}

void Bit(PulseDecoder& d, double a, double b) {
  double pair = a + b;
  double threshold = (d.zeroPair + d.onePair) / 2;
  bool one = pair > threshold;
  // Near the threshold, or two halves far apart: an edge may be misplaced.
  bool unsure = std::fabs(pair - threshold) < 0.2 * (d.onePair - d.zeroPair) ||
                std::fabs(a - b) > 0.45 * pair;
  // Follow the speed slowly, so that one bad pair does not pull it away;
  // the two stay apart by at least a third of the 1's length.
  double& tracked = one ? d.onePair : d.zeroPair;
  tracked += (pair - tracked) / 16;
  if (d.zeroPair > d.onePair * 0.7) {
    if (one) d.zeroPair = d.onePair * 0.7;
    else d.onePair = d.zeroPair / 0.7;
  }
  d.current = d.current << 1 | (one ? 1 : 0);
  d.currentDoubtful |= unsure;
  if (++d.bits == 8) {
    d.bytes += static_cast<char>(d.current & 0xFF);
    d.doubtful.push_back(d.currentDoubtful);
    d.anyDoubtful |= d.currentDoubtful;
    d.current = 0;
    d.bits = 0;
    d.currentDoubtful = false;
  }
}

}  // namespace

void FeedPulse(PulseDecoder& d, double tstates, double at) {
  switch (d.state) {
    case PulseDecoder::State::PILOT:
      if (d.pilotPulses >= MIN_PILOT && tstates < 0.75 * d.pilotMean &&
          tstates > 0.12 * d.pilotMean) {
        d.state = PulseDecoder::State::SYNC2;
        return;
      }
      if (d.pilotPulses > 0 && std::fabs(tstates - d.pilotMean) < 0.25 * d.pilotMean) {
        ++d.pilotPulses;
        // The first pulses set the mean; later ones nudge it along.
        double weight = d.pilotPulses < 64 ? 1.0 / static_cast<double>(d.pilotPulses) : 1.0 / 64;
        d.pilotMean += (tstates - d.pilotMean) * weight;
        return;
      }
      StartPilot(d, tstates, at);
      return;
    case PulseDecoder::State::SYNC2: {
      if (tstates >= 0.85 * d.pilotMean) {
        StartPilot(d, tstates, at);
        return;
      }
      double speed = d.pilotMean / ROM_PILOT;
      d.zeroPair = 2 * ROM_ZERO * speed;
      d.onePair = 2 * ROM_ONE * speed;
      d.state = PulseDecoder::State::DATA;
      d.haveHalf = false;
      return;
    }
    case PulseDecoder::State::DATA: {
      // A pause, or the next pilot tone straight behind: the block is over.
      double oneHalf = d.onePair / 2;
      bool over = tstates > 1.6 * oneHalf || (d.haveHalf && d.firstHalf + tstates > 1.22 * d.onePair);
      if (over) {
        EndBlock(d);
        StartPilot(d, tstates, at);
        return;
      }
      if (!d.haveHalf) {
        d.firstHalf = tstates;
        d.haveHalf = true;
        return;
      }
      d.haveHalf = false;
      Bit(d, d.firstHalf, tstates);
      return;
    }
  }
}

void FinishPulses(PulseDecoder& d) {
  if (d.state == PulseDecoder::State::DATA) EndBlock(d);
}
