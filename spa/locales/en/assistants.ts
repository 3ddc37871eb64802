// The assistants: form validation and quick chat notices.
export default {
  form_check_title: "Check the form",
  form_enter_name: "Enter a name.",
  form_loading_networks: "Loading networks…",
  form_select_network: "Select a neural network.",
  form_select_model: "Select a model.",
  form_invalid_max_tokens: "Enter a valid max tokens value.",
  group_enter_name: "Enter a group name.",
  quick_chat_unavailable_title: "Quick chat unavailable",
  quick_chat_unavailable_body: "No models are available right now. Try the group chat flow.",
  quick_chat_fallback_title: "Falling back to a default model",
  quick_chat_fallback_body: "Your saved Quick Chat model is unavailable. Using a default.",
};
