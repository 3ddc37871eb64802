export default {
  modal: 'Modal',
};
