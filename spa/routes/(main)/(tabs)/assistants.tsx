import { AssistantsScreen } from '@/screens/assistants/AssistantsScreen';

export default AssistantsScreen;
