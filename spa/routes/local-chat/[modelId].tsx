import { LocalChatScreen } from '@/screens/local-chat/LocalChatScreen';

export default LocalChatScreen;
