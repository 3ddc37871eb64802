import { NicknameScreen } from '@/screens/auth/NicknameScreen';

export default NicknameScreen;
