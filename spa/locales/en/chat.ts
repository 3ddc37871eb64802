// Chat message actions and the reading indicator under a message.
export default {
  action_read_aloud: 'Read aloud',
  speaking: 'Speaking…',
  speaking_paused: 'Paused',
  pause_reading: 'Pause reading',
  resume_reading: 'Resume reading',
  stop_reading: 'Stop reading',
};
